// SPDX-License-Identifier: MIT
// The errors the player reported, as the plug-in's lines name them, read
// on the browser's thread from the pipe that the DiagnosticFilter fills:
// its [ERROR] line "player reported 'error media open failed' for 'URL'",
// and its [VERBOSE] line of each report ("... 'initializing'
// 'deinitializing' 'error media open failed'"), which plug-ins without the
// [ERROR] line write too. The plug-in writes one line of each kind per
// report, as far as its log level lets it, both from the one callback: so
// the n-th error is the n-th line of either kind, and the kind with more
// lines counts.
//
// A line takes its way through the filter process, so it may come after
// the browser event it led to; Sync writes a mark into the plug-in's
// standard error and reads until the mark comes back, and then every line
// written before it has been read.
#ifndef TOOLS_VBHOST_PLUGINNOTICES_H
#define TOOLS_VBHOST_PLUGINNOTICES_H

#include <string>
#include <vector>

struct PlayerError {
    std::string event; // "error media open failed"
    std::string url;   // as the plug-in's line gives it, escaped
};

class PluginNotices {
public:
    // `descriptor`: the read end of the filter's notice pipe; -1 for none.
    explicit PluginNotices(int descriptor);

    // The errors read since the last call, without waiting.
    std::vector<PlayerError> Take();
    // Reads until every line written before this call has come, at most
    // `seconds`.
    void Sync(double seconds);

    // The event and URL of an [ERROR] line, false for a line that names none.
    static bool Parse(const std::string& line, PlayerError& error);
    // The error event of a [VERBOSE] report line, false for a line that is
    // none or reports no error.
    static bool ParseReport(const std::string& line, PlayerError& error);

private:
    // Reads what there is, waiting up to `milliseconds` for something:
    // the bytes read, 0 for none, -1 at the end of the pipe.
    long Read(int milliseconds);
    void Split();
    // A line of either kind; a new error once its kind has more lines
    // than errors were counted.
    void Count(unsigned long& lines, const PlayerError& error);

    int m_Descriptor;
    std::string m_Pending;
    std::vector<PlayerError> m_Errors;
    unsigned long m_ErrorLines = 0;
    unsigned long m_ReportLines = 0;
    unsigned long m_Counted = 0;
    unsigned long m_Marks = 0;
    unsigned long m_LastMarkSeen = 0;
};

#endif
