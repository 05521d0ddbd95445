// SPDX-License-Identifier: MIT
// The errors the player reported, as the plug-in's lines name them, taken
// on the browser's thread from the lines that come back through the
// DiagnosticFilter: its [ERROR] line "player reported 'error media open failed' for 'URL'",
// and its [VERBOSE] line of each report ("... 'initializing'
// 'deinitializing' 'error media open failed'"), which plug-ins without the
// [ERROR] line write too. The plug-in writes one line of each kind per
// report, as far as its log level lets it, both from the one callback: so
// the n-th error is the n-th line of either kind, and the kind with more
// lines counts.
//
// A line takes its way through the filter process, so it may come after
// the browser event it led to; Sync waits until every line written before
// it has come back (DiagnosticFilter::Sync).
#ifndef TOOLS_VBHOST_PLUGINNOTICES_H
#define TOOLS_VBHOST_PLUGINNOTICES_H

#include <cstddef>
#include <string>
#include <vector>

struct PlayerError {
    std::string event; // "error media open failed"
    std::string url;   // as the plug-in's line gives it, escaped
};

class DiagnosticFilter;

class PluginNotices {
public:
    // `filter`: the filter whose lines come back to vbhost.
    explicit PluginNotices(DiagnosticFilter& filter);

    // The errors in the lines that came back since the last call, without
    // waiting.
    std::vector<PlayerError> Take();
    // Waits until every line written before this call has come back, at
    // most `seconds`.
    void Sync(double seconds);

    // The event and URL of an [ERROR] line, false for a line that names none.
    static bool Parse(const std::string& line, PlayerError& error);
    // The error event of a [VERBOSE] report line, false for a line that is
    // none or reports no error.
    static bool ParseReport(const std::string& line, PlayerError& error);

private:
    void Read(const std::string& line, std::vector<PlayerError>& errors);
    // A line of either kind; a new error once its kind has more lines
    // than errors were counted.
    void Count(unsigned long& lines, const PlayerError& error, std::vector<PlayerError>& errors);

    DiagnosticFilter& m_Filter;
    std::size_t m_LinesRead = 0;
    unsigned long m_ErrorLines = 0;
    unsigned long m_ReportLines = 0;
    unsigned long m_Counted = 0;
};

#endif
