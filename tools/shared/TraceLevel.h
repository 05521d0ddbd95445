// SPDX-License-Identifier: MIT
// The level of a player library's own trace (VORNSIM_TRACE, VORNGST_TRACE)
// in the words of the plug-in's VIDEOBACKEND_LOG_LEVEL, beside the
// libraries' own numbers:
//
//   none                  -1  no line at all
//   error, warn, warning   0  only the lines that say what went wrong
//   info                   1  a line per call or command and per report
//   debug, verbose         2  also the frequent ones
//   0, 1, 2                    as they were before the words
#ifndef TOOLS_SHARED_TRACELEVEL_H
#define TOOLS_SHARED_TRACELEVEL_H

class TraceLevel {
public:
    static constexpr int NONE = -1;
    static constexpr int ERRORS = 0;
    static constexpr int HIGHEST = 2;

    // False, level untouched, for anything else. Words in any case.
    static bool Parse(const char* text, int& level);
    // The variable's level, `fallback` when it is unset or empty. An
    // unknown value is said in one line that begins with `prefix`, and
    // `fallback` taken.
    static int FromEnvironment(const char* name, const char* prefix, int fallback);
};

#endif
