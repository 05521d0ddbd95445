// SPDX-License-Identifier: MIT
#include "VirtualScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

// -displayfd: the server picks a free display and writes its number once
// it accepts connections, so nothing has to wait for it by the clock.
bool VirtualScreen::Start(const std::string& xvfb)
{
    // The child becomes the server and writes its display number into the pipe; the parent blocks
    // on the other end until the number is complete or the pipe closes.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    m_Server = fork();
    if (m_Server == 0) {
        close(pipeEnds[0]);
        std::string fd = std::to_string(pipeEnds[1]);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers inherited
        // from the parent, and the closing pipe makes Start return false.
        _exit(127);
    }
    // While the parent held a write end, read would never see end of file from a server that died
    // early.
    close(pipeEnds[1]);
    // The server writes the number and the newline separately, and dies if
    // the pipe is closed before the newline.
    std::string number;
    char character = 0;
    // Reading "99" and a newline gives display ":99". After a failed fork the loop is skipped and
    // character stays 0, which the check below refuses.
    while (m_Server > 0 && read(pipeEnds[0], &character, 1) == 1 && character != '\n')
        number += character;
    close(pipeEnds[0]);
    if (character != '\n' || number.empty())
        return false;
    m_Display = ":" + number;
    setenv("DISPLAY", m_Display.c_str(), 1);
    return true;
}

VirtualScreen::~VirtualScreen()
{
    // Without this check, a pid of -1 would make kill signal every process it may reach.
    if (m_Server <= 0)
        return;
    kill(m_Server, SIGTERM);
    // Reaps the child so that no zombie stays behind.
    waitpid(m_Server, nullptr, 0);
}

namespace {

// Read straight from the image where its layout is the server's usual one:
// a call of XGetPixel for each pixel makes a screenshot take most of a
// second under the sanitizers, and a test fewer looks at the picture.
unsigned long PixelValue(XImage* image, int x, int y)
{
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst)
        return XGetPixel(image, x, y);
    const auto* bytes = reinterpret_cast<const unsigned char*>(image->data) + y * image->bytes_per_line + x * 4;
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<unsigned long>(bytes[3]) << 24;
}

} // namespace

Screenshot VirtualScreen::Take() const
{
    Screenshot shot;
    Display* display = XOpenDisplay(m_Display.c_str());
    if (display == nullptr)
        return shot;
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image != nullptr) {
        shot.width = attributes.width;
        shot.height = attributes.height;
        shot.pixels.reserve(static_cast<std::size_t>(shot.width) * shot.height);
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                unsigned long value = PixelValue(image, x, y);
                shot.pixels.push_back(Pixel { static_cast<std::uint8_t>((value & image->red_mask) >> 16),
                    static_cast<std::uint8_t>((value & image->green_mask) >> 8),
                    static_cast<std::uint8_t>(value & image->blue_mask) });
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return shot;
}

std::string Screenshot::Save(const std::string& pathWithoutExtension) const
{
    std::string ppm = pathWithoutExtension + ".ppm";
    {
        // The inner scope closes and flushes the file before convert reads it.
        std::ofstream file(ppm, std::ios::binary);
        file << "P6\n" << width << " " << height << "\n255\n";
        file.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size() * 3));
    }
    std::string png = pathWithoutExtension + ".png";
    std::string command = "convert '" + ppm + "' '" + png + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return ppm;
    std::remove(ppm.c_str());
    return png;
}
