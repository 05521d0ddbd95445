// The player's states and events as the plug-in's diagnostic lines name
// them, so that a failure here reads like the plug-in's own log.
#ifndef TOOLS_CONFORM_PLAYERNAMES_H
#define TOOLS_CONFORM_PLAYERNAMES_H

#include <string>

class PlayerNames {
public:
    // "unknown" for values outside the player library's enumerations.
    static const char* State(int state);
    static const char* Event(int event);
    // The events that mean the playback failed.
    static bool IsError(int event);
    // "'playing' -> 'paused' ('no event')"
    static std::string Report(int previous, int next, int event);
};

#endif
