// SPDX-License-Identifier: MIT
// What expect-player can read from the simulator's status record.
#ifndef TOOLS_VBHOST_PLAYERFIELDS_H
#define TOOLS_VBHOST_PLAYERFIELDS_H

#include "vornsim.h"

#include <vector>

class PlayerFields {
public:
    struct Field {
        const char* name;
        int count;    // values a script gives for it
        bool isState; // given as a state's name
        void (*read)(const VornSimStatus& status, std::vector<double>& values);
    };

    // Null for a name that is no field.
    static const Field* Find(const char* name);
    // "state, position, ..." for messages.
    static const char* Names();
};

#endif
