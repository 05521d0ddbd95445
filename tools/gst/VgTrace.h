// SPDX-License-Identifier: MIT
// The GStreamer player's trace. Lines on standard error for VORNGST_TRACE
// (TraceLevel's words or numbers): 1 (info) traces each command, each
// report and each error of the pipeline, 2 (debug, verbose) adds every
// bus message the player looks at. Lines begin with "[vorngst] ".
//
// The same lines go to GStreamer's own debug log under the category
// "vorngst", whatever VORNGST_TRACE says: GST_DEBUG=vorngst:4 shows the
// commands, reports and errors (GST_LEVEL_INFO), vorngst:5 also the bus
// messages (GST_LEVEL_DEBUG), beside GStreamer's own categories.
#ifndef TOOLS_GST_VGTRACE_H
#define TOOLS_GST_VGTRACE_H

#include "TraceLevel.h"
#include "vornstbapi.h"

class VgTrace {
public:
    static const int COMMANDS = 1;
    static const int MESSAGES = 2;

    static void Line(int level, int needed, const char* format, ...) __attribute__((format(printf, 3, 4)));
    static void Report(int level, vornstbapi_playbackState previous, vornstbapi_playbackState next,
        vornstbapi_playbackEvent event, bool delivered);
};

#endif
