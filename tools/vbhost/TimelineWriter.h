// SPDX-License-Identifier: MIT
// --timeline FILE: the run as one self-contained HTML page (inline SVG and
// CSS, nothing from the network, no script), for people who would rather
// look at a run than read it.
//
// Time runs left to right over the whole run, across the window's width
// (positions are percentages; the lane names keep a column of their own).
// At the top the player's lane shows its state as coloured bands and which
// element owned it when; then the plug-in's calls into the player library
// and its [ERROR] lines, each in a lane (or "not recorded" when the run
// could not see them); then one lane per element with the player's state
// while it owned the player, its position against its duration, the
// browser events it received and the script's commands on it with their
// values; at the bottom the script's lines that name no element. Every
// mark has a tooltip (an SVG <title>). The axis ticks adapt to the run's
// length, and marks closer than a few pixels merge into one with a count,
// so a 30-minute run with 10 elements stays readable. Under the picture a
// table lists every script line with what it saw.
//
// The marks carry data- attributes (element, times in ms, line) so that a
// test can check the rendered page. The page comes from RunData alone, so
// a record read from a log draws it as well.
#ifndef TOOLS_VBHOST_TIMELINEWRITER_H
#define TOOLS_VBHOST_TIMELINEWRITER_H

#include "RunRecord.h"

#include <string>

class TimelineWriter {
public:
    static std::string Format(const RunData& data);
};

#endif
