// SPDX-License-Identifier: MIT
// Lines on standard error for VORNGST_TRACE: 1 traces each command, each
// report and each error of the pipeline, 2 adds every bus message the
// player looks at. Lines begin with "[vorngst] ".
#ifndef TOOLS_GST_VGTRACE_H
#define TOOLS_GST_VGTRACE_H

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
