// SPDX-License-Identifier: MIT
/* The interfaces' records as a C compiler lays them out: the browser and
 * the player library are C, so these are the sizes, alignments and offsets
 * they pass and store the records with. Compared with the plug-in's C++
 * view by RecordLayoutTest. */
#include <stddef.h>

#include "RecordLayouts.h"

#define VB_C_RECORD(type) { #type " size", sizeof(type) }, { #type " alignment", _Alignof(type) },
#define VB_C_MEMBER(type, member) \
    { #type "." #member " offset", offsetof(type, member) }, { #type "." #member " size", sizeof(((type*)0)->member) },

const VbLayoutFigure vb_c_layout[] = { VB_RECORDS(VB_C_RECORD, VB_C_MEMBER) };
const unsigned long vb_c_layout_count = sizeof vb_c_layout / sizeof vb_c_layout[0];
