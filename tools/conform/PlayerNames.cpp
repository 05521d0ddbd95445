// SPDX-License-Identifier: MIT
#include "PlayerNames.h"

#include "VornNames.h"
#include "vornstbapi.h"

// Sorts events into playback errors and all others, and puts a report into words for messages. An
// event missing from the switch counts as no error, so a new error event must be added there.
bool PlayerNames::IsError(int event)
{
    switch (event) {
    case VORNSTBAPI_EVENT_ERROR_MEDIA_FORMAT_NOT_SUPPORTED:
    case VORNSTBAPI_EVENT_ERROR_INTERNAL_ERROR:
    case VORNSTBAPI_EVENT_ERROR_MEDIA_READ_FAILED:
    case VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED:
    case VORNSTBAPI_EVENT_ERROR_MEDIA_PROTOCOL_NOT_SUPPORTED:
    case VORNSTBAPI_EVENT_ERROR_MEDIA_PERMISSION_DENIED:
        return true;
    default:
        return false;
    }
}

std::string PlayerNames::Report(int previous, int next, int event)
{
    return std::string("'") + VornNames::StateName(previous) + "' -> '" + VornNames::StateName(next) + "' ('"
        + VornNames::EventName(event) + "')";
}
