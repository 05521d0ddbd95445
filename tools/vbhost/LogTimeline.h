// SPDX-License-Identifier: MIT
// vbhost timeline --from-log: a diagnostic log turned into the run record
// that the timeline page is drawn from, so that a box's log looks like a
// run of vbhost: the log's elements as lanes, its browser calls as
// commands (their text as a script would say them), the player's reports,
// the events given to the browser, and each [ERROR] line as a failure
// (on the lane of the element whose URL it names).
//
// With the times of VIDEOBACKEND_LOG_TIME the axis is time; without them
// it is the order of the lines, one second to a line, and the page says
// so.
#ifndef TOOLS_VBHOST_LOGTIMELINE_H
#define TOOLS_VBHOST_LOGTIMELINE_H

#include "FieldLog.h"
#include "RunRecord.h"

#include <string>

class LogTimeline {
public:
    static RunData Data(const FieldLog& log, const std::string& source, const std::string& version);
    // The command as a script line: "seek v1 15", "new v1 url=...".
    static std::string CallText(const FieldItem& call);
};

#endif
