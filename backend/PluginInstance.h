// SPDX-License-Identifier: MIT
// The backend's object for one video element. It sends every command
// through its own PlaybackControllerProxy, caches the playback position so
// that only every third query reaches the player, fits the display
// rectangle to the screen, and turns playback events into the browser's
// OVB_EventType values for its notify_event function.
//
// Everything but the event path runs on the browser's thread and takes no
// lock. The event path runs on the thread that raises the event: the
// adapter's dispatch thread for player reports, under the proxies'
// callback lock, or the browser's thread (the "video resize" of
// construction, the "seek complete" of a refused seek). While the
// browser's notify_event runs, IsInsideNotification is true on that
// thread, so that the backend table can refuse the calls it makes.
#ifndef BACKEND_PLUGININSTANCE_H
#define BACKEND_PLUGININSTANCE_H

#include <string>

#include "ovb_backend.h"
#include "playback/IPlaybackController.h"
#include "playback/PlaybackControllerProxy.h"

class PluginInstance {
public:
    PluginInstance(OVB_t* handle, std::string url, BrowserVideoFuncs& funcs);
    virtual ~PluginInstance();

    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    static PluginInstance* CreatePluginInstance(OVB_t* handle, std::string url, BrowserVideoFuncs& funcs);
    static void DestroyPluginInstance(PluginInstance* instance);
    static void PlaybackEventHandler(IPlaybackController::PlaybackEvents& event, void* user);
    static const char* OVB_EventTypeString(OVB_EventType type);
    static bool GetScreenSize(int& width, int& height);
    static bool GetScreenSizeFromVideo(int& width, int& height);
    static bool IsRectangleEqual(OVB_Rect& first, OVB_Rect& second);
    // The position-query count that follows query; never overflows.
    static int NextPositionQuery(int query);
    // Whether the calling thread is inside the browser's notify_event.
    static bool IsInsideNotification();

    int Play();
    int Pause();
    int SetPosition(double seconds);
    int SetVolume(double volume);
    int SetPlaybackRate(double rate);
    int GetPosition(double* seconds);
    int GetDuration(double* seconds);
    int SetDisplayRect(OVB_Rect first, OVB_Rect second, void* context);
    void ProcessPlaybackEvent(IPlaybackController::PlaybackEvents& event);
    void DeliverPlaybackEvent(OVB_EventType type);

    static const OVB_Rect NULL_RECTANGLE;

private:
    void FitToScreen(OVB_Rect& first, OVB_Rect& second) const;
    bool LiesOffScreen(const OVB_Rect& rect) const;

    std::string m_Url;
    BrowserVideoFuncs* m_VideoFuncs;
    IPlaybackController* m_PlaybackController;
    PlaybackControllerProxy m_Proxy;
    OVB_Rect m_FirstRect;
    OVB_Rect m_SecondRect;
    OVB_t* m_OvbHandle;
    int m_ScreenWidth;
    int m_ScreenHeight;
    int m_PositionQueries;
    double m_CachedPosition;

    static int m_ReferenceCounter;
    static thread_local bool m_InsideNotification;
};

#endif
