#include "PlayerNames.h"

#include "vornstbapi.h"

const char* PlayerNames::State(int state)
{
    switch (state) {
    case VORNSTBAPI_STATE_STOPPED: return "stopped";
    case VORNSTBAPI_STATE_INITIALIZING: return "initializing";
    case VORNSTBAPI_STATE_PLAYING: return "playing";
    case VORNSTBAPI_STATE_PAUSED: return "paused";
    case VORNSTBAPI_STATE_SEEKING: return "seeking";
    case VORNSTBAPI_STATE_BUFFERING: return "buffering";
    case VORNSTBAPI_STATE_FINISHED: return "finished";
    case VORNSTBAPI_STATE_DEINITIALIZING: return "deinitializing";
    default: return "unknown";
    }
}

const char* PlayerNames::Event(int event)
{
    switch (event) {
    case VORNSTBAPI_EVENT_NONE: return "no event";
    case VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED: return "media description changed";
    case VORNSTBAPI_EVENT_MEDIA_READ_STALLED: return "media read stalled";
    case VORNSTBAPI_EVENT_END_OF_MEDIA: return "end of media";
    case VORNSTBAPI_EVENT_ERROR_MEDIA_FORMAT_NOT_SUPPORTED: return "error media format not supported";
    case VORNSTBAPI_EVENT_ERROR_INTERNAL_ERROR: return "error internal error";
    case VORNSTBAPI_EVENT_ERROR_MEDIA_READ_FAILED: return "error media read failed";
    case VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED: return "error media open failed";
    case VORNSTBAPI_EVENT_EXTERNAL_ACTION: return "external action";
    case VORNSTBAPI_EVENT_ERROR_MEDIA_PROTOCOL_NOT_SUPPORTED: return "error media protocol not supported";
    case VORNSTBAPI_EVENT_ERROR_MEDIA_PERMISSION_DENIED: return "error media permission denied";
    default: return "unknown";
    }
}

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
    return std::string("'") + State(previous) + "' -> '" + State(next) + "' ('" + Event(event) + "')";
}
