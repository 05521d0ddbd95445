// SPDX-License-Identifier: MIT
/* The player library's two enumerations as a C compiler lays them out:
 * the library is C, so these are the sizes and alignments it passes and
 * stores them with. Compared with the plug-in's C++ view by
 * PlayerEnumLayoutTest. */
#include "vornstbapi.h"

const unsigned vb_c_state_size = sizeof(vornstbapi_playbackState);
const unsigned vb_c_state_alignment = _Alignof(vornstbapi_playbackState);
const unsigned vb_c_event_size = sizeof(vornstbapi_playbackEvent);
const unsigned vb_c_event_alignment = _Alignof(vornstbapi_playbackEvent);
const unsigned vb_c_int_size = sizeof(int);
