// SPDX-License-Identifier: MIT
// --trace FILE: the run as JSON, one record per script line, player
// report, browser event, change of owner and position sample, in the order
// of their times. docs/vbhost.md describes the format.
#ifndef TOOLS_VBHOST_TRACEWRITER_H
#define TOOLS_VBHOST_TRACEWRITER_H

#include "RunRecord.h"

#include <string>

class TraceWriter {
public:
    static std::string Format(const RunData& data);
};

#endif
