// SPDX-License-Identifier: MIT
#include "VornNames.h"

#include <cstring>

namespace {

// Translates the player library's numeric states and events into words, and state words back into
// numbers, through tables indexed by the number, so the order of the entries is the mapping. Entry
// 0 doubles as the answer for numbers outside a table.
const char* const STATE_NAMES[] = { "unknown", "stopped", "initializing", "playing", "paused", "seeking", "buffering",
    "finished", "deinitializing" };
const int STATE_COUNT = sizeof(STATE_NAMES) / sizeof(STATE_NAMES[0]);

const char* const EVENT_NAMES[] = { "unknown", "no event", "media description changed", "media read stalled",
    "end of media", "error media format not supported", "error internal error", "error media read failed",
    "error media open failed", "external action", "error media protocol not supported",
    "error media permission denied" };
const int EVENT_COUNT = sizeof(EVENT_NAMES) / sizeof(EVENT_NAMES[0]);

} // namespace

const char* VornNames::StateName(int state)
{
    return state > 0 && state < STATE_COUNT ? STATE_NAMES[state] : STATE_NAMES[0];
}

const char* VornNames::EventName(int event)
{
    return event > 0 && event < EVENT_COUNT ? EVENT_NAMES[event] : EVENT_NAMES[0];
}

int VornNames::StateFromName(const char* name)
{
    // Starts at 1, so the word "unknown" gives 0 just as an unlisted word does.
    for (int state = 1; state < STATE_COUNT; ++state) {
        if (std::strcmp(STATE_NAMES[state], name) == 0)
            return state;
    }
    return 0;
}
