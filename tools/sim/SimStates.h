// SPDX-License-Identifier: MIT
// Sets of player states and the simulator's result codes.
//
// A mask holds bit n for the state numbered n, as vornstbapi.h numbers
// them, so that a rule reads as the list of states that accept a call.
#ifndef TOOLS_SIM_SIMSTATES_H
#define TOOLS_SIM_SIMSTATES_H

#include "vornstbapi.h"

constexpr int SimMask(vornstbapi_playbackState state)
{
    return 1 << state;
}

constexpr int SIM_MASK_ANY = 0x1FE;
constexpr int SIM_MASK_STARTING = SimMask(VORNSTBAPI_STATE_STOPPED) | SimMask(VORNSTBAPI_STATE_INITIALIZING);
// The media is open: the player knows whether it can pause and how long it is.
constexpr int SIM_MASK_OPEN = SimMask(VORNSTBAPI_STATE_PLAYING) | SimMask(VORNSTBAPI_STATE_PAUSED)
    | SimMask(VORNSTBAPI_STATE_SEEKING) | SimMask(VORNSTBAPI_STATE_BUFFERING);
constexpr int SIM_MASK_ACTIVE = SIM_MASK_OPEN | SimMask(VORNSTBAPI_STATE_INITIALIZING);

inline bool SimStateIn(int state, int mask)
{
    return state >= VORNSTBAPI_STATE_STOPPED && state <= VORNSTBAPI_STATE_DEINITIALIZING
        && (SimMask(static_cast<vornstbapi_playbackState>(state)) & mask) != 0;
}

// The pace of simulated time, library-wide or a clip's own.
constexpr double SIM_MIN_SPEEDUP = 0.01;
constexpr double SIM_MAX_SPEEDUP = 100000.0;

constexpr int SIM_RC_OK = 0;
constexpr int SIM_RC_BAD_ARGUMENT = 1;
constexpr int SIM_RC_WRONG_STATE = 1000;
constexpr int SIM_RC_NOT_AVAILABLE = 1001;

#endif
