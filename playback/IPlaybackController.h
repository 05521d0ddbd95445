// SPDX-License-Identifier: MIT
// The interface through which an element's commands travel towards the
// player and its playback events travel back. Implemented by the real
// PlaybackController, by the PlaybackControllerStub that only records, and
// by the per-element PlaybackControllerProxy that forwards to one of them.
// Objects are destroyed through their own class, never through this one.
#ifndef PLAYBACK_IPLAYBACKCONTROLLER_H
#define PLAYBACK_IPLAYBACKCONTROLLER_H

#include <string>

#include "ovb_backend.h"

class IPlaybackController {
public:
    // A fixed underlying type, so that any int the caller passes is a value
    // of the type and the name and mapping functions can reject it.
    enum PlaybackEvents : int {
        EVENT_PROGRESS = 0,
        EVENT_STALLED = 1,
        EVENT_ERROR = 2,
        EVENT_IDLE = 3,
        EVENT_DURATION_CHANGE = 4,
        EVENT_VIDEO_RESIZE = 5,
        EVENT_DECODE_ERROR = 6,
        EVENT_PLAYBACK_END = 7,
        EVENT_FORCE_PAUSE = 8,
        EVENT_SEEK_COMPLETE = 9
    };

    // Called with a reference to the caller's own copy of the event and the
    // user pointer registered with the handler; may run on the browser's
    // thread or on the player adapter's dispatch thread.
    using PlaybackEventHandler = void (*)(PlaybackEvents& event, void* user);

    virtual void SetPlaybackUrl(std::string url) = 0;
    // Both rectangles are recorded, whatever the result.
    virtual bool SetPlaybackWindow(OVB_Rect& first, OVB_Rect& second) = 0;
    virtual bool SetVolume(double volume) = 0;
    virtual bool SetPlaybackRate(double rate) = 0;
    virtual bool Play() = 0;
    virtual bool Pause() = 0;
    virtual bool Stop() = 0;
    virtual bool GetPosition(double& seconds) = 0;
    virtual bool SetPosition(double seconds) = 0;
    // Writes a quiet NaN when there is no duration to give.
    virtual bool GetDuration(double& seconds) = 0;
    // A null handler clears the handler and the user pointer.
    virtual void RegisterPlaybackEventHandler(PlaybackEventHandler handler, void* user) = 0;

    static const char* PlaybackEventString(PlaybackEvents event);
};

#endif
