// SPDX-License-Identifier: MIT
#include "VgErrors.h"

namespace {

// Error codes are unique only within their domain, so the caller has to match GST_RESOURCE_ERROR
// before passing one here.
vornstbapi_playbackEvent ResourceEvent(int code, bool opened)
{
    switch (code) {
    case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
        return VORNSTBAPI_EVENT_ERROR_MEDIA_PERMISSION_DENIED;
    // These codes ignore `opened`: NOT_FOUND gives open failed even after prerolling, while
    // GST_RESOURCE_ERROR_READ takes the default and then gives read failed.
    case GST_RESOURCE_ERROR_NOT_FOUND:
    case GST_RESOURCE_ERROR_OPEN_READ:
    case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        return VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED;
    default:
        return opened ? VORNSTBAPI_EVENT_ERROR_MEDIA_READ_FAILED : VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED;
    }
}

vornstbapi_playbackEvent StreamEvent(int code, bool opened)
{
    switch (code) {
    case GST_STREAM_ERROR_TYPE_NOT_FOUND:
    case GST_STREAM_ERROR_WRONG_TYPE:
    case GST_STREAM_ERROR_CODEC_NOT_FOUND:
    case GST_STREAM_ERROR_NOT_IMPLEMENTED:
        return VORNSTBAPI_EVENT_ERROR_MEDIA_FORMAT_NOT_SUPPORTED;
    // GST_STREAM_ERROR_DECODE, for one, lands here: not supported before the media has opened,
    // read failed after.
    default:
        return opened ? VORNSTBAPI_EVENT_ERROR_MEDIA_READ_FAILED : VORNSTBAPI_EVENT_ERROR_MEDIA_FORMAT_NOT_SUPPORTED;
    }
}

} // namespace

// A missing element is a format nobody installed a decoder for; a missing
// URI handler is a scheme the player does not speak.
vornstbapi_playbackEvent VgErrors::EventFor(const GError* error, bool opened)
{
    // Has to come first, since each later test dereferences `error`.
    if (error == nullptr)
        return VORNSTBAPI_EVENT_ERROR_INTERNAL_ERROR;
    // The domains are quarks looked up at run time, so they cannot be case labels.
    if (error->domain == GST_RESOURCE_ERROR)
        return ResourceEvent(error->code, opened);
    if (error->domain == GST_STREAM_ERROR)
        return StreamEvent(error->code, opened);
    // Other core codes fall through to the internal error at the end.
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return VORNSTBAPI_EVENT_ERROR_MEDIA_FORMAT_NOT_SUPPORTED;
    if (error->domain == GST_URI_ERROR)
        return VORNSTBAPI_EVENT_ERROR_MEDIA_PROTOCOL_NOT_SUPPORTED;
    return VORNSTBAPI_EVENT_ERROR_INTERNAL_ERROR;
}
