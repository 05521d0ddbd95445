// SPDX-License-Identifier: MIT
// An X server of the test's own (Xvfb, 1280 x 720, 24 bits), started before
// anything opens a display and stopped with the process, and screenshots
// of its root window as pixels.
#ifndef TESTS_GST_VIRTUALSCREEN_H
#define TESTS_GST_VIRTUALSCREEN_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct Pixel {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    const Pixel& At(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    // As a binary PPM, then as PNG when ImageMagick's convert is there;
    // returns the file written.
    std::string Save(const std::string& pathWithoutExtension) const;
};

class VirtualScreen {
public:
    // Sets $DISPLAY for the process; false when Xvfb does not start.
    bool Start(const std::string& xvfb);
    ~VirtualScreen();

    Screenshot Take() const;

private:
    pid_t m_Server = -1;
    std::string m_Display;
};

#endif
