// SPDX-License-Identifier: MIT
// Where one element's events now differ from those in a log: the longest
// common sequence of the two, and what is left of each, in order. A
// doubled event is named at its second copy, whichever copy the common
// sequence could have taken.
#ifndef TOOLS_VBHOST_EVENTDIFF_H
#define TOOLS_VBHOST_EVENTDIFF_H

#include <cstddef>
#include <vector>

struct EventDifference {
    bool missing = false; // in the log, not given now; else given now, not in the log
    size_t logged = 0;    // missing: the log's event (from 0); else the log's events before it
    size_t got = 0;       // given now: its index among the events given now
    int type = -1;
};

class EventDiff {
public:
    static std::vector<EventDifference> Compare(const std::vector<int>& logged, const std::vector<int>& got);
};

#endif
