/*
 * Turns a player state number into its one-bit mask and reads the player's current state through
 * that conversion; a failed read and an out-of-range number both come out as STATE_MASK_UNKNOWN.
 */
#include "stb/VornStateMasks.h"

#include "vornstbapi.h"

namespace {

const int FIRST_STATE = VORNSTBAPI_STATE_STOPPED;
const int LAST_STATE = VORNSTBAPI_STATE_DEINITIALIZING;

} // namespace

int StateToMask(int state)
{
    if (state < FIRST_STATE || state > LAST_STATE) {
        return STATE_MASK_UNKNOWN;
    }
    return 1 << state;
}

int ReadStateMask(VornStateMasks& mask)
{
    vornstbapi_playbackState state = UNREAD_STATE;
    const int result = vornstbapi_getPlaybackState(&state);
    mask = result == 0 ? static_cast<VornStateMasks>(StateToMask(state)) : STATE_MASK_UNKNOWN;
    return result;
}
