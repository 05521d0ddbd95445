// SPDX-License-Identifier: MIT
#include "VgTrace.h"

#include "VornNames.h"

#include <cstdarg>
#include <cstdio>
#include <string>

// One fputs per line, so that lines of several threads stay whole.
void VgTrace::Line(int level, int needed, const char* format, ...)
{
    // Tested first, so that an untraced call costs no formatting.
    if (level < needed)
        return;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // Text beyond 511 characters is cut off, never written past the buffer; the newline is added
    // afterwards, so a cut line still ends properly.
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    std::fputs((std::string("[vorngst] ") + text + "\n").c_str(), stderr);
}

void VgTrace::Report(int level, vornstbapi_playbackState previous, vornstbapi_playbackState next,
    vornstbapi_playbackEvent event, bool delivered)
{
    Line(level, COMMANDS, "report '%s' '%s' '%s'%s", VornNames::StateName(previous), VornNames::StateName(next),
        VornNames::EventName(event), delivered ? "" : " (no callback)");
}
