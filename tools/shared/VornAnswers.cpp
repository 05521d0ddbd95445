// SPDX-License-Identifier: MIT
#include "VornAnswers.h"

#include "vornstbapi.h"

// Names the call that a state change answers, by tests that each look for a different next state.
// Seeking to seeking, like other changes that match no test, gives CALL_NONE.
VornAnswers::Call VornAnswers::Answered(int previous, int next, int event)
{
    if (previous == VORNSTBAPI_STATE_STOPPED && next == VORNSTBAPI_STATE_INITIALIZING)
        return CALL_PLAY;
    if (next == VORNSTBAPI_STATE_DEINITIALIZING && event == VORNSTBAPI_EVENT_EXTERNAL_ACTION)
        return CALL_STOP;
    if (next == VORNSTBAPI_STATE_SEEKING && previous != VORNSTBAPI_STATE_SEEKING)
        return CALL_SEEK;
    if (next == VORNSTBAPI_STATE_PAUSED && previous != VORNSTBAPI_STATE_PAUSED)
        return CALL_PAUSE;
    // Paused to buffering also counts as a resume; playing to buffering does not.
    if (previous == VORNSTBAPI_STATE_PAUSED && (next == VORNSTBAPI_STATE_PLAYING || next == VORNSTBAPI_STATE_BUFFERING))
        return CALL_RESUME;
    return CALL_NONE;
}

const char* VornAnswers::CallName(Call call)
{
    // Must keep the order of the Call enum.
    static const char* const NAMES[] = { "", "play", "stop", "pause", "resume", "seek" };
    return call >= CALL_NONE && call < CALLS ? NAMES[call] : "";
}
