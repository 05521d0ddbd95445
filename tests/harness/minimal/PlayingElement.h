// SPDX-License-Identifier: MIT
// The plug-in as a browser leaves it during playback: the backend
// initialised, one video element with a URL, started, owning the player,
// and the player (MinimalPlayer) in state playing. Destruction destroys
// the element and shuts the backend down, which ends the dispatch thread.
//
// Built on MinimalPlayer, which the element plays on. Only one may
// exist at a time; it lives on the thread that makes it.
#ifndef TESTS_HARNESS_PLAYINGELEMENT_H
#define TESTS_HARNESS_PLAYINGELEMENT_H

#include "ovb_backend.h"

class PlayingElement {
public:
    // notify is the browser's notify_event. Started() tells whether every
    // step succeeded and the player plays.
    explicit PlayingElement(OVB_NotifyEventFunc notify);
    ~PlayingElement();

    PlayingElement(const PlayingElement&) = delete;
    PlayingElement& operator=(const PlayingElement&) = delete;

    bool Started() const;
    const VideoBackendFuncs& Table() const;
    OVB_t* Handle();

private:
    BrowserVideoFuncs m_Browser;
    VideoBackendFuncs m_Table;
    OVB_t m_Handle;
    bool m_Started;
};

#endif
