// SPDX-License-Identifier: MIT
// Sets of player states, one bit per state: the state numbered n is bit n;
// and the one read of the player's state as its bit, for the adapter's
// state checks and waits.
#ifndef STB_VORNSTATEMASKS_H
#define STB_VORNSTATEMASKS_H

#include "vornstbapi.h"

enum VornStateMasks {
    STATE_MASK_NONE = 0,
    STATE_MASK_STOPPED = 0x2,
    STATE_MASK_INITIALIZING = 0x4,
    STATE_MASK_PLAYING = 0x8,
    STATE_MASK_PAUSED = 0x10,
    STATE_MASK_SEEKING = 0x20,
    STATE_MASK_BUFFERING = 0x40,
    STATE_MASK_FINISHED = 0x80,
    STATE_MASK_DEINITIALIZING = 0x100,
    // Makes no check and reads no state: the call is made in every state,
    // deinitializing included, although 0xFE holds only the bits of 1 to 7.
    STATE_MASK_ANY = 0xFE,
    // The bit of a state outside 1 to 8, or of a state that could not be read.
    STATE_MASK_UNKNOWN = 0x10000
};

// The union of two sets, still a set: the enumeration's range holds every
// combination of its bits. A constant expression, so that the adapter's
// tables of sets are made at compile time.
constexpr VornStateMasks operator|(VornStateMasks first, VornStateMasks second)
{
    return static_cast<VornStateMasks>(static_cast<int>(first) | static_cast<int>(second));
}

// What a state variable holds before the library is asked for the state: a
// library may return 0 without writing it, and the state is then unknown
// rather than whatever the variable held.
const vornstbapi_playbackState UNREAD_STATE = static_cast<vornstbapi_playbackState>(0);

// Both inline: every checked adapter operation reads the state through
// them, and out of line their calls cost a tenth of the operation.

// The bit of one player state, STATE_MASK_UNKNOWN for values outside 1 to 8.
inline int StateToMask(int state)
{
    if (state < VORNSTBAPI_STATE_STOPPED || state > VORNSTBAPI_STATE_DEINITIALIZING) {
        return STATE_MASK_UNKNOWN;
    }
    return 1 << state;
}

// Reads the player's state once: the library's result, with mask set to
// the state's bit, or to STATE_MASK_UNKNOWN when the read failed.
inline int ReadStateMask(VornStateMasks& mask)
{
    vornstbapi_playbackState state = UNREAD_STATE;
    const int result = vornstbapi_getPlaybackState(&state);
    mask = result == 0 ? static_cast<VornStateMasks>(StateToMask(state)) : STATE_MASK_UNKNOWN;
    return result;
}

#endif
