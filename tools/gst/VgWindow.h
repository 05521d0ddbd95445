// SPDX-License-Identifier: MIT
// The library's own X window: the whole screen, black, the video drawn into
// it at the window rectangle by the video sink.
//
// Xlib calls are made only under m_Mutex: the window is set up by the
// first caller and cleared or shown from the pipeline thread.
#ifndef TOOLS_GST_VGWINDOW_H
#define TOOLS_GST_VGWINDOW_H

#include <X11/Xlib.h>

#include <mutex>

class VgWindow {
public:
    VgWindow() = default;
    VgWindow(const VgWindow&) = delete;
    VgWindow& operator=(const VgWindow&) = delete;

    // False when the display cannot be opened.
    bool Open(const char* displayName);

    int Width() const
    {
        return m_Width;
    }
    int Height() const
    {
        return m_Height;
    }
    unsigned long Handle() const
    {
        return m_Window;
    }

    // A window inside this one for a video sink that draws over the whole
    // of the window it is given: placed at the rectangle, it puts the
    // picture there. Made on first use.
    unsigned long Child();
    void Place(int x, int y, int width, int height);

    // Paints the window black again, so that nothing stays where the video left.
    void Clear();
    void Show(bool visible);

private:
    std::mutex m_Mutex;
    Display* m_Display = nullptr;
    Window m_Window = 0;
    Window m_Child = 0;
    int m_Width = 0;
    int m_Height = 0;
};

#endif
