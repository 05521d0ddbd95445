// SPDX-License-Identifier: MIT
// Where the plug-in's diagnostic lines (its standard error) go: to the
// user's standard error, to a log file, or nowhere; and the lines vbhost
// reads of them: the plug-in's lines of each error the player reports
// (see PluginNotices), with any player library.
//
// Standard error becomes a pipe into a small child process, forked before
// the libraries load and before any thread starts. The child copies every
// line to the user's standard error or to the log file (if any), and
// passes sanitizer reports on to the user's standard error in any case,
// so a report under --quiet or --log still reaches the user. Being a
// process of its own, it does this also when a sanitizer ends vbhost at
// once: it reads on until the pipe closes. The player's error lines, and
// the marks that vbhost writes to know that all lines before have come
// (see PluginNotices), go back to vbhost through a second pipe.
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

    enum class Route { Shown, Logged, Dropped };

    // `logPath` for Route::Logged. `errors` is the descriptor of the user's
    // standard error (a duplicate taken before). On failure `error` names
    // the cause.
    bool Start(Route route, const std::string& logPath, int errors, std::string& error);
    // The read end of the pipe of the player's error lines and the marks,
    // -1 before Start.
    int Notices() const
    {
        return m_Notices;
    }
    // Gives standard error back and waits for the child's last line.
    void Finish();

    // Whether a line begins or continues a sanitizer's report; exposed for
    // the tests. `inReport` carries the state from line to line.
    static bool PassesOn(const std::string& line, bool& inReport);
    // Whether vbhost reads the line: a line of a player's error, or a mark.
    static bool IsNotice(const std::string& line);
    // The start of a mark line; the plug-in escapes control characters in
    // what it prints, so none of its lines begins so.
    static constexpr const char* MARK = "\001vbhost mark ";

private:
    pid_t m_Child = -1;
    int m_SavedError = -1;
    int m_Notices = -1;
};

#endif
