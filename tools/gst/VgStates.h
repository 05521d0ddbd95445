// SPDX-License-Identifier: MIT
// Sets of player states and the result codes of the player library.
//
// A set holds bit n for the state numbered n in vornstbapi.h, so that each
// rule of the library reads as the list of states that accept a call.
#ifndef TOOLS_GST_VGSTATES_H
#define TOOLS_GST_VGSTATES_H

#include "vornstbapi.h"

constexpr unsigned VgBit(vornstbapi_playbackState state)
{
    return 1u << state;
}

namespace VgStates {

constexpr unsigned ANY = VgBit(VORNSTBAPI_STATE_STOPPED) | VgBit(VORNSTBAPI_STATE_INITIALIZING)
    | VgBit(VORNSTBAPI_STATE_PLAYING) | VgBit(VORNSTBAPI_STATE_PAUSED) | VgBit(VORNSTBAPI_STATE_SEEKING)
    | VgBit(VORNSTBAPI_STATE_BUFFERING) | VgBit(VORNSTBAPI_STATE_FINISHED) | VgBit(VORNSTBAPI_STATE_DEINITIALIZING);
// The media is open: the player knows whether it can pause and how long it is.
constexpr unsigned OPEN = VgBit(VORNSTBAPI_STATE_PLAYING) | VgBit(VORNSTBAPI_STATE_PAUSED)
    | VgBit(VORNSTBAPI_STATE_SEEKING) | VgBit(VORNSTBAPI_STATE_BUFFERING);
constexpr unsigned ACTIVE = OPEN | VgBit(VORNSTBAPI_STATE_INITIALIZING);
constexpr unsigned STARTING = VgBit(VORNSTBAPI_STATE_STOPPED) | VgBit(VORNSTBAPI_STATE_INITIALIZING);
constexpr unsigned PAUSABLE = VgBit(VORNSTBAPI_STATE_PLAYING) | VgBit(VORNSTBAPI_STATE_SEEKING)
    | VgBit(VORNSTBAPI_STATE_BUFFERING);
constexpr unsigned STOPPABLE = ACTIVE | VgBit(VORNSTBAPI_STATE_FINISHED);
constexpr unsigned SEEKABLE = VgBit(VORNSTBAPI_STATE_PLAYING) | VgBit(VORNSTBAPI_STATE_PAUSED);
constexpr unsigned POSITIONED = ACTIVE | VgBit(VORNSTBAPI_STATE_FINISHED);

inline bool In(vornstbapi_playbackState state, unsigned set)
{
    return (VgBit(state) & set) != 0;
}

constexpr int OK = 0;
constexpr int BAD_ARGUMENT = 1;
constexpr int WRONG_STATE = 1000;
constexpr int NOT_AVAILABLE = 1001;

} // namespace VgStates

#endif
