// SPDX-License-Identifier: MIT
// The player's errors as vbhost reads them from the plug-in's lines: the
// [ERROR] line, the [VERBOSE] line of each report, or both for one report
// in either order, counted once.
#include "PluginNotices.h"
#include "DiagnosticFilter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Plug-in log lines are made up here, sent through a real DiagnosticFilter, and the errors
// PluginNotices takes from them are compared with those expected. ErrorLine and ReportLine build
// the two forms of line around one shared signature. Errors carries one list of lines from writing
// to result with a filter and a PluginNotices of its own, and the test runs it on each case of a
// table.
const std::string SIGNATURE = "void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
                              "vornstbapi_playbackState, vornstbapi_playbackEvent)";

std::string ErrorLine(const std::string& event, const std::string& url)
{
    return "[ERROR] " + SIGNATURE + ": player reported '" + event + "' for '" + url + "'";
}

// Unlike ErrorLine this form has no URL, so an error known from it alone has an empty one.
std::string ReportLine(const std::string& previous, const std::string& next, const std::string& event)
{
    return "[VERBOSE] " + SIGNATURE + ": '" + previous + "' '" + next + "' '" + event + "'";
}

// The events of the errors that these lines, written to standard error
// through the filter, name.
std::vector<std::string> Errors(const std::vector<std::string>& lines)
{
    DiagnosticFilter filter;
    std::string error;
    // The copy still refers to the standard error of before Start. It belongs to this function,
    // which closes it only after Finish.
    int errors = dup(STDERR_FILENO);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has a
    // result.
    EXPECT_TRUE(filter.Start(DiagnosticFilter::Route::Dropped, "", errors, error)) << error;
    PluginNotices notices(filter);
    for (const std::string& line : lines)
        std::fputs((line + "\n").c_str(), stderr);
    // Sync stands between the last write and Take, so that the result covers the lines just
    // written.
    notices.Sync(10.0);
    std::vector<std::string> events;
    for (const PlayerError& reported : notices.Take())
        events.push_back(reported.event + (reported.url.empty() ? "" : " @ " + reported.url));
    filter.Finish();
    close(errors);
    return events;
}

TEST(PluginNotices, EachReportedErrorCountsOnceWhicheverLinesTheLevelLets)
{
    const std::string OPEN = "error media open failed";
    const std::string READ = "error media read failed";
    // The line that comes first decides what an error holds: with the report first the expected
    // entry has no URL, although the later [ERROR] line names "u". Text that merely contains
    // 'error media' counts for nothing when the line is not the player's report.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> errors;
    } CASES[] = {
        { "the [ERROR] line alone (level error or info)", { ErrorLine(OPEN, "sim://a?fail=open") },
            { OPEN + " @ sim://a?fail=open" } },
        { "the report line alone (a plug-in without the [ERROR] line)",
            { ReportLine("initializing", "deinitializing", OPEN), ReportLine("deinitializing", "stopped", "no event") },
            { OPEN } },
        { "both, the report first", { ReportLine("initializing", "deinitializing", OPEN), ErrorLine(OPEN, "u") },
            { OPEN } },
        { "both, the [ERROR] line first, for two reports",
            { ErrorLine(OPEN, "u"), ReportLine("initializing", "deinitializing", OPEN), ErrorLine(READ, "v"),
                ReportLine("playing", "deinitializing", READ) },
            { OPEN + " @ u", READ + " @ v" } },
        { "behind the time and thread name",
            { "12.345678 dispatch " + ErrorLine(OPEN, "u"), "12.345679 dispatch [INFO] other: 'error x'" },
            { OPEN + " @ u" } },
        { "no error: other events and other lines",
            { ReportLine("playing", "deinitializing", "end of media"), "[ERROR] something else: 'error media'",
                "[INFO] virtual bool PlaybackController::Play(): 'sim://a' 'error media open failed'" },
            {} },
    };
    // Nothing is carried from one case to the next, and the comparison covers the order of the
    // errors too.
    for (const auto& entry : CASES) {
        SCOPED_TRACE(entry.what);
        EXPECT_EQ(entry.errors, Errors(entry.lines));
    }
}

} // namespace
