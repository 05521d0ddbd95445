// SPDX-License-Identifier: MIT
#include "PlayerFaults.h"

namespace {

// Each name must match the player library's own list letter for letter: FakePlayer::SetResult
// throws std::invalid_argument for a function it does not know.
const char* const FALLIBLE_FUNCTIONS[] = {
    "vornstbapi_getPlaybackState",
    "vornstbapi_play",
    "vornstbapi_pause",
    "vornstbapi_resume",
    "vornstbapi_stop",
    "vornstbapi_setVolume",
    "vornstbapi_setSpeed",
    "vornstbapi_setWindowRect",
    "vornstbapi_setClipRect",
    "vornstbapi_getPositionInSeconds",
    "vornstbapi_setPositionInSeconds",
    "vornstbapi_getLengthInSeconds",
    "vornstbapi_canPause",
    "vornstbapi_setColorKey",
    "vornstbapi_getScreenSize",
    "vornstbapi_getVideoMode",
};

const unsigned FUNCTION_COUNT = sizeof FALLIBLE_FUNCTIONS / sizeof FALLIBLE_FUNCTIONS[0];

// The failures the adapter names, and one it does not.
const int FAILURES[] = { 1, 2, 3, 1000, 1001, 42 };

} // namespace

const char* PlayerFaults::Function(unsigned index)
{
    // With 16 names, index 16 gives vornstbapi_getPlaybackState again and 17 gives
    // vornstbapi_play.
    return FALLIBLE_FUNCTIONS[index % FUNCTION_COUNT];
}

int PlayerFaults::Failure(unsigned index)
{
    // No entry is 0, which the fake takes as success, so a fault picked here is always a failure.
    // Byte 255 leaves 3 after division by six and gives 1000.
    return FAILURES[index % (sizeof FAILURES / sizeof FAILURES[0])];
}

unsigned PlayerFaults::Functions()
{
    return FUNCTION_COUNT;
}
