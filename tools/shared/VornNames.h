// SPDX-License-Identifier: MIT
// The player library's states and events by name, for the simulator's
// trace and the host's lines: the names that the plug-in's own diagnostic
// lines use, so that the three can be read side by side.
#ifndef TOOLS_SHARED_VORNNAMES_H
#define TOOLS_SHARED_VORNNAMES_H

class VornNames {
public:
    // "unknown" for a value outside the player library's enumeration.
    static const char* StateName(int state);
    static const char* EventName(int event);
    // 0 when the word names no state.
    static int StateFromName(const char* name);
};

#endif
