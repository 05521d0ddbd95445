// SPDX-License-Identifier: MIT
#include "VgTrace.h"

#include "VornNames.h"

#include <gst/gst.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

// Formats a trace line once and offers it to two independent outlets: standard error, when the
// caller's level reaches the one the line needs, and GStreamer's debug log, when the category's
// threshold does. Report words a state change as such a line and passes it through Line. The
// category is made on the first line traced after GStreamer is initialised.
GST_DEBUG_CATEGORY_STATIC(vorngst_debug);

namespace {

// Made once GStreamer runs: lines before gst_init (the settings' own
// complaints) go to standard error only.
GstDebugCategory* Category()
{
    static std::once_flag made;
    // Stays outside call_once, so that an early line does not use up the flag and a later one can
    // still make the category.
    if (!gst_is_initialized())
        return nullptr;
    std::call_once(made, [] {
        GST_DEBUG_CATEGORY_INIT(vorngst_debug, "vorngst", 0, "the player library over GStreamer (libvorngst.so)");
    });
    return vorngst_debug;
}

GstDebugLevel DebugLevel(int needed)
{
    return needed >= VgTrace::MESSAGES ? GST_LEVEL_DEBUG : GST_LEVEL_INFO;
}

} // namespace

// One fputs per line, so that lines of several threads stay whole.
void VgTrace::Line(int level, int needed, const char* format, ...)
{
    GstDebugCategory* category = Category();
    const bool toDebugLog = category != nullptr && gst_debug_category_get_threshold(category) >= DebugLevel(needed);
    if (level < needed && !toDebugLog)
        return;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 511 characters and still ends with a null.
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (level >= needed)
        std::fputs((std::string("[vorngst] ") + text + "\n").c_str(), stderr);
    // Passed as an argument of "%s", so that a percent sign in the text is not read as a format
    // again.
    if (toDebugLog)
        gst_debug_log(category, DebugLevel(needed), __FILE__, "VgTrace::Line", __LINE__, nullptr, "%s", text);
}

void VgTrace::Report(int level, vornstbapi_playbackState previous, vornstbapi_playbackState next,
    vornstbapi_playbackEvent event, bool delivered)
{
    Line(level, COMMANDS, "report '%s' '%s' '%s'%s", VornNames::StateName(previous), VornNames::StateName(next),
        VornNames::EventName(event), delivered ? "" : " (no callback)");
}
