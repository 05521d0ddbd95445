// SPDX-License-Identifier: MIT
#include "VgWindow.h"

// Xlib is also used by the video sink on threads of its own.
bool VgWindow::Open(const char* displayName)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Has to come before the display is opened, since Xlib gives a display its locking at that
    // point.
    XInitThreads();
    m_Display = XOpenDisplay(displayName);
    // m_Display stays null after a failure, which turns Child, Place, Clear and Show into calls
    // that do nothing.
    if (m_Display == nullptr)
        return false;
    int screen = DefaultScreen(m_Display);
    m_Width = DisplayWidth(m_Display, screen);
    m_Height = DisplayHeight(m_Display, screen);
    XSetWindowAttributes attributes {};
    // XClearWindow paints with this background, so Clear relies on it.
    attributes.background_pixel = BlackPixel(m_Display, screen);
    // A box's video plane has no frame and no window manager moves it.
    attributes.override_redirect = True;
    m_Window = XCreateWindow(m_Display, RootWindow(m_Display, screen), 0, 0, m_Width, m_Height, 0, CopyFromParent,
        InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    XStoreName(m_Display, m_Window, "vorngst video");
    XMapRaised(m_Display, m_Window);
    XSync(m_Display, False);
    return true;
}

unsigned long VgWindow::Child()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Display == nullptr)
        return 0;
    // Starts at the full size of the outer window; later calls return the same child, wherever
    // Place has moved it.
    if (m_Child == 0) {
        int screen = DefaultScreen(m_Display);
        m_Child = XCreateSimpleWindow(m_Display, m_Window, 0, 0, m_Width, m_Height, 0, BlackPixel(m_Display, screen),
            BlackPixel(m_Display, screen));
        XMapWindow(m_Display, m_Child);
        XSync(m_Display, False);
    }
    return m_Child;
}

// X takes no window of no size.
void VgWindow::Place(int x, int y, int width, int height)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A rectangle given before Child has made the window is not kept: it has to be placed again
    // afterwards.
    if (m_Display == nullptr || m_Child == 0)
        return;
    // The test comes before the cast, as a negative width would turn into a huge unsigned one: 0
    // by -5 becomes 1 by 1.
    XMoveResizeWindow(m_Display, m_Child, x, y, static_cast<unsigned>(width > 0 ? width : 1),
        static_cast<unsigned>(height > 0 ? height : 1));
    XSync(m_Display, False);
}

void VgWindow::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Display == nullptr)
        return;
    XClearWindow(m_Display, m_Window);
    // Clearing the outer window leaves its children's contents alone, so the child is cleared
    // separately.
    if (m_Child != 0)
        XClearWindow(m_Display, m_Child);
    XSync(m_Display, False);
}

void VgWindow::Show(bool visible)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Display == nullptr)
        return;
    // The child stays mapped throughout, so it vanishes and returns with the outer window.
    if (visible)
        XMapRaised(m_Display, m_Window);
    else
        XUnmapWindow(m_Display, m_Window);
    XSync(m_Display, False);
}
