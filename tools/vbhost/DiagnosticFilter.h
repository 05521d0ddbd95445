// SPDX-License-Identifier: MIT
// Where the plug-in's diagnostic lines (its standard error) go when they
// must not reach the user's standard error: a log file, or nowhere.
//
// Standard error becomes a pipe into a small child process, forked before
// the libraries load and before any thread starts. The child copies every
// line to the log file (if any) and passes sanitizer reports on to the
// standard error that vbhost was started with, so a report under --quiet
// or --log still reaches the user. Being a process of its own, it does
// this also when a sanitizer ends vbhost at once: it reads on until the
// pipe closes.
#ifndef TOOLS_VBHOST_DIAGNOSTICFILTER_H
#define TOOLS_VBHOST_DIAGNOSTICFILTER_H

#include <string>
#include <sys/types.h>

class DiagnosticFilter {
public:
    DiagnosticFilter() = default;
    ~DiagnosticFilter();
    DiagnosticFilter(const DiagnosticFilter&) = delete;
    DiagnosticFilter& operator=(const DiagnosticFilter&) = delete;

    // `logPath` empty: the lines are dropped. `errors` is the descriptor of
    // the user's standard error (a duplicate taken before). On failure
    // `error` names the cause.
    bool Start(const std::string& logPath, int errors, std::string& error);
    // Gives standard error back and waits for the child's last line.
    void Finish();

    // Whether a line begins or continues a sanitizer's report; exposed for
    // the tests. `inReport` carries the state from line to line.
    static bool PassesOn(const std::string& line, bool& inReport);

private:
    pid_t m_Child = -1;
    int m_SavedError = -1;
};

#endif
