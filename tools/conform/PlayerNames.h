// SPDX-License-Identifier: MIT
// Reports as a failure line shows them, in the names the plug-in's own
// diagnostic lines use (tools/shared), so that both read alike.
#ifndef TOOLS_CONFORM_PLAYERNAMES_H
#define TOOLS_CONFORM_PLAYERNAMES_H

#include <string>

class PlayerNames {
public:
    // The events that mean the playback failed.
    static bool IsError(int event);
    // "'playing' -> 'paused' ('no event')"
    static std::string Report(int previous, int next, int event);
};

#endif
