// SPDX-License-Identifier: MIT
#include "playback/IPlaybackController.h"

#include "support/NameTable.h"

namespace {

// Indexed by PlaybackEvents, so the order must follow that enum, not OVB_EventType: 8 is "force
// pause" here but OVB_EVENT_NEED_DATA there.
const char* const EVENT_NAMES[] = {
    "progress",
    "stalled",
    "error",
    "idle",
    "duration change",
    "video resize",
    "decode error",
    "playback end",
    "force pause",
    "seek complete",
};

} // namespace

const char* IPlaybackController::PlaybackEventString(PlaybackEvents event)
{
    return NameTable::NameOf(EVENT_NAMES, event);
}
