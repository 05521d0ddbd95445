// SPDX-License-Identifier: MIT
// Reads the plug-in's diagnostic lines back into a FieldLog.
//
// A log from the field is whatever reached the file: another build's
// lines, lines of other programs in between, control characters, a last
// line cut short. The reader takes what it recognises and goes on; every
// line that it skips, or that it reads only with a guess (which element a
// command was for, a call inferred from the controller's line), gets one
// note with its number and why. It never fails: a log that holds nothing
// of the plug-in is an empty FieldLog with its notes.
//
// Lines may start with the time prefix of VIDEOBACKEND_LOG_TIME (seconds
// since VideoInitialize, or UTC ISO 8601 with microseconds) and a thread's
// name; both forms, and lines without, are read alike.
#ifndef TOOLS_VBHOST_LOGREADER_H
#define TOOLS_VBHOST_LOGREADER_H

#include "FieldLog.h"

#include <string>

class LogReader {
public:
    // More notes than this are summed up in one last note.
    static constexpr size_t MAX_NOTES = 1000;

    static FieldLog Read(const std::string& text);
};

#endif
