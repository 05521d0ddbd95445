// SPDX-License-Identifier: MIT
// libvornpartial.so: a player library that defines only the callback's
// registration and the state read, as a box's library might that was
// built from an older header. Nothing may be called through the rest.
#include "vornstbapi.h"

extern "C" {

int vornstbapi_setPlaybackEventCallback(vornstbapi_playbackEventCallback)
{
    return 0;
}

int vornstbapi_getPlaybackState(vornstbapi_playbackState* state)
{
    *state = VORNSTBAPI_STATE_STOPPED;
    return 0;
}

} // extern "C"
