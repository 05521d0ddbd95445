#include "VgTrace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

const char* const STATES[] = {"unknown", "stopped", "initializing", "playing", "paused",
                              "seeking", "buffering", "finished", "deinitializing"};
const char* const EVENTS[] = {"unknown", "no event", "media description changed", "media read stalled",
                              "end of media", "error media format not supported", "error internal error",
                              "error media read failed", "error media open failed", "external action",
                              "error media protocol not supported", "error media permission denied"};

template <std::size_t Count>
const char* Named(const char* const (&names)[Count], int value)
{
    return value > 0 && static_cast<std::size_t>(value) < Count ? names[value] : names[0];
}

} // namespace

// One fputs per line, so that lines of several threads stay whole.
void VgTrace::Line(int level, int needed, const char* format, ...)
{
    if (level < needed)
        return;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    std::fputs((std::string("[vorngst] ") + text + "\n").c_str(), stderr);
}

void VgTrace::Report(int level, vornstbapi_playbackState previous, vornstbapi_playbackState next,
                     vornstbapi_playbackEvent event, bool delivered)
{
    Line(level, COMMANDS, "report '%s' '%s' '%s'%s", StateName(previous), StateName(next), EventName(event),
         delivered ? "" : " (no callback)");
}

const char* VgTrace::StateName(vornstbapi_playbackState state)
{
    return Named(STATES, state);
}

const char* VgTrace::EventName(vornstbapi_playbackEvent event)
{
    return Named(EVENTS, event);
}
