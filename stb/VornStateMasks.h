// Sets of player states, one bit per state: the state numbered n is bit n.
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

// The bit of one player state, STATE_MASK_UNKNOWN for values outside 1 to 8.
// Inline: every checked adapter operation reads the state through it.
inline int StateToMask(int state)
{
    if (state < VORNSTBAPI_STATE_STOPPED || state > VORNSTBAPI_STATE_DEINITIALIZING) {
        return STATE_MASK_UNKNOWN;
    }
    return 1 << state;
}

#endif
