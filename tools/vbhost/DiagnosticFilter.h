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
//
// The child also sends the plug-in's [ERROR] lines (timed or not) back
// over a second pipe, where a thread of vbhost (started with the filter,
// before the libraries load) keeps each with the time it came, for the
// timeline. ErrorLines waits until the child has sent every line written
// before the call: it writes a marker line through the child and waits
// for it to come back.
#ifndef TOOLS_VBHOST_DIAGNOSTICFILTER_H
#define TOOLS_VBHOST_DIAGNOSTICFILTER_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

struct DiagnosticLine {
    std::chrono::steady_clock::time_point at;
    std::string text; // without its newline
};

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

    // Whether the plug-in's lines pass through the filter, so that
    // ErrorLines sees them.
    bool Running() const
    {
        return m_Child > 0;
    }
    // The [ERROR] lines so far, oldest first.
    std::vector<DiagnosticLine> ErrorLines();

    // Whether a line begins or continues a sanitizer's report; exposed for
    // the tests. `inReport` carries the state from line to line.
    static bool PassesOn(const std::string& line, bool& inReport);
    // Whether a line is one of the plug-in's [ERROR] lines, also behind the
    // time and thread name of VIDEOBACKEND_LOG_TIME.
    static bool IsErrorLine(const std::string& line);

private:
    void ReadBack(int input);

    pid_t m_Child = -1;
    int m_SavedError = -1;
    std::thread m_Reader;
    std::mutex m_Mutex;
    std::condition_variable m_MarkerBack;
    std::vector<DiagnosticLine> m_ErrorLines;
    unsigned m_MarkersSent = 0;
    unsigned m_MarkersBack = 0;
};

#endif
