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
int StateToMask(int state);

// What a state variable holds before the library is asked for the state: a
// library may return 0 without writing it, and the state is then unknown
// rather than whatever the variable held.
const vornstbapi_playbackState UNREAD_STATE = static_cast<vornstbapi_playbackState>(0);

#endif
