#include "playback/IPlaybackController.h"

namespace {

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

const unsigned EVENT_NAME_COUNT = sizeof(EVENT_NAMES) / sizeof(EVENT_NAMES[0]);

} // namespace

const char* IPlaybackController::PlaybackEventString(PlaybackEvents event)
{
    const unsigned index = static_cast<unsigned>(event);
    return index < EVENT_NAME_COUNT ? EVENT_NAMES[index] : "unknown";
}
