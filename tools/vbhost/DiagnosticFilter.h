// SPDX-License-Identifier: MIT
// Where the plug-in's diagnostic lines (its standard error) go: to the
// user's standard error, to a log file, or nowhere; and the lines vbhost
// reads of them: the plug-in's [ERROR] lines (timed or not), for the
// timeline, and its lines of each error the player reports (see
// PluginNotices), with any player library.
//
// Standard error becomes a pipe into a small child process, forked before
// the libraries load and before any thread starts. The child copies every
// line to the user's standard error or to the log file (if any), and
// passes sanitizer reports on to the user's standard error in any case,
// so a report under --quiet or --log still reaches the user. Being a
// process of its own, it does this also when a sanitizer ends vbhost at
// once: it reads on until the pipe closes.
//
// The lines vbhost reads go back over a second pipe, where a thread of
// vbhost (started with the filter, before the libraries load) keeps each
// with the time it came. Sync waits until the child has sent back every
// line written before the call: it writes a mark line through the child
// and waits for the mark to come back.
//
// Threads and locks: m_Mutex guards what the reader thread keeps (the
// lines, the last mark back, the end of the pipe); m_MarkMutex makes the
// marks' numbers their order in the pipe. m_MarkMutex is never taken
// while m_Mutex is held.
#ifndef TOOLS_VBHOST_DIAGNOSTICFILTER_H
#define TOOLS_VBHOST_DIAGNOSTICFILTER_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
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

    enum class Route { Shown, Logged, Dropped };

    // `logPath` for Route::Logged. `errors` is the descriptor of the user's
    // standard error (a duplicate taken before). On failure `error` names
    // the cause.
    bool Start(Route route, const std::string& logPath, int errors, std::string& error);
    // Gives standard error back and waits for the child's last line.
    void Finish();

    // Whether the plug-in's lines pass through the filter, so that vbhost
    // reads them.
    bool Running() const
    {
        return m_Child > 0;
    }
    // Waits until every line written to standard error before the call
    // has come back, at most `seconds` (or until the child has ended).
    void Sync(double seconds);
    // The lines that came back, from the `from`-th on, oldest first,
    // without waiting.
    std::vector<DiagnosticLine> LinesBack(std::size_t from);
    // The [ERROR] lines so far, oldest first, after a Sync.
    std::vector<DiagnosticLine> ErrorLines();

    // Whether a line begins or continues a sanitizer's report; exposed for
    // the tests. `inReport` carries the state from line to line.
    static bool PassesOn(const std::string& line, bool& inReport);
    // Whether a line is one of the plug-in's [ERROR] lines, also behind the
    // time and thread name of VIDEOBACKEND_LOG_TIME.
    static bool IsErrorLine(const std::string& line);
    // Whether vbhost reads the line for PluginNotices: a line of a
    // player's error, or a mark.
    static bool IsNotice(const std::string& line);
    // The start of a mark line; the plug-in escapes control characters in
    // what it prints, so none of its lines begins so.
    static constexpr const char* MARK = "\001vbhost mark ";

private:
    void ReadBack(int input);

    pid_t m_Child = -1;
    int m_SavedError = -1;
    std::thread m_Reader;
    std::mutex m_MarkMutex;
    unsigned long m_MarksSent = 0;
    std::mutex m_Mutex;
    std::condition_variable m_Back;
    std::vector<DiagnosticLine> m_Lines;
    unsigned long m_LastMarkBack = 0;
    bool m_Ended = false;
};

#endif
