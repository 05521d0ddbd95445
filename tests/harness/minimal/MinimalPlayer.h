// SPDX-License-Identifier: MIT
// A player library that does next to nothing, for measuring the plug-in's
// own cost: every vornstbapi_* function returns 0 at once, getters write
// fixed values, and the four transitions move the reported state at once
// (play and resume to playing, pause to paused, stop to stopped), so that
// no state wait ever sleeps. No call is logged and nothing is allocated.
//
// Fixed values: position 42 s, length 5400 s, screen size code 4
// (1920x1080), video mode 7; the media can pause and has a length, video
// is enabled; every other getter writes 0.
//
// Threads: state and callback are atomics; any thread may call anything.
// Reports run the registered callback on the caller's thread, which plays
// the library's own thread.
#ifndef TESTS_HARNESS_MINIMALPLAYER_H
#define TESTS_HARNESS_MINIMALPLAYER_H

#include "vornstbapi.h"

class MinimalPlayer {
public:
    static const int POSITION_SECONDS = 42;
    static const int LENGTH_SECONDS = 5400;

    static void SetState(vornstbapi_playbackState state);
    static vornstbapi_playbackState State();
    // False when no callback is registered.
    static bool Report(vornstbapi_playbackState previous, vornstbapi_playbackState next,
        vornstbapi_playbackEvent event);
};

#endif
