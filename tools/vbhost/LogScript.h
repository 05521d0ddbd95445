// SPDX-License-Identifier: MIT
// vbhost replay --script: a diagnostic log written as a scenario for the
// simulator, as close as the simulator comes: the log's elements with
// their arguments (a URL that is not the simulator's becomes a sim://
// clip, the original in a comment, with the length of the "duration=" it
// has, if any), the browser's calls in the log's order, after each the
// events the log shows for it as expect-event lines, and with the log's
// times the waits between the calls.
#ifndef TOOLS_VBHOST_LOGSCRIPT_H
#define TOOLS_VBHOST_LOGSCRIPT_H

#include "FieldLog.h"

#include <string>

class LogScript {
public:
    static std::string Format(const FieldLog& log, const std::string& source);
};

#endif
