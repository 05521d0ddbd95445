// SPDX-License-Identifier: MIT
// Which of the plug-in's calls a report of the player answers: a playback
// starts after play, stops with "external action" after stop (or after
// pause, for a live stream that cannot pause), seeks after a seek, pauses
// after pause and goes on after resume. Other reports are the player's
// own (buffering, the end of the media, an error). The replay library
// waits for the call before it makes the answer; vbhost orders the
// reports of a log around them.
#ifndef TOOLS_SHARED_VORNANSWERS_H
#define TOOLS_SHARED_VORNANSWERS_H

class VornAnswers {
public:
    enum Call { CALL_NONE, CALL_PLAY, CALL_STOP, CALL_PAUSE, CALL_RESUME, CALL_SEEK, CALLS };

    // previous, next and event as vornstbapi.h numbers them.
    static Call Answered(int previous, int next, int event);
    static const char* CallName(Call call);
};

#endif
