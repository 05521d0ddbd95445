// SPDX-License-Identifier: MIT
// vbhost replay: plays a diagnostic log's browser calls against the
// plug-in as built now, over the replay player library, which makes the
// player's reports that the log shows (vornreplay.h), and then says, event
// by event, where what the browser gets now differs from the log.
//
// Before each call the runner waits until the reports that the log shows
// before it have been made and the events that the log shows before it
// have come, or, when some do not come, until nothing has happened for
// SETTLE_MS; with the log's times it also keeps the log's pace between
// the calls. Everything runs on the browser's (this) thread; the events
// come through the EventLog.
//
// The differences are per element: the events that the log shows and the
// browser did not get now, and those it got now that the log does not
// show, each at its place in the element's events, with the log's line.
// A canplay whose answer differs from the log's is a difference too.
#ifndef TOOLS_VBHOST_REPLAYRUNNER_H
#define TOOLS_VBHOST_REPLAYRUNNER_H

#include "Browser.h"
#include "EventLog.h"
#include "FieldLog.h"
#include "HostLibraries.h"
#include "vornreplay.h"

#include <string>
#include <vector>

class ReplayRunner {
public:
    static constexpr double SETTLE_MS = 300.0;

    ReplayRunner(Browser& browser, EventLog& events, const HostLibraries& libraries, const FieldLog& log);

    // False with `error` when the player library is not the replay library.
    bool Run(std::string& error);
    const std::vector<std::string>& Differences() const
    {
        return m_Differences;
    }
    // Reports made although the plug-in never made the call they answer.
    int Unanswered() const;

private:
    bool Bind(std::string& error);
    std::vector<VornReplayReport> Reports() const;
    static void MoveBeforeTheirCall(std::vector<VornReplayReport>& reports);
    static bool AnswersACall(const VornReplayReport& report);
    void Call(const FieldItem& call);
    void Settle(int call, size_t eventsBefore);
    void Pace(double seconds);
    void Compare();
    void CompareElement(const FieldElement& element, const std::vector<const FieldItem*>& logged,
        const std::vector<int>& got);

    Browser& m_Browser;
    EventLog& m_Events;
    const HostLibraries& m_Libraries;
    const FieldLog& m_Log;
    vornreplay_load_func m_Load = nullptr;
    vornreplay_set_event_counter_func m_SetEventCounter = nullptr;
    vornreplay_call_begins_func m_CallBegins = nullptr;
    vornreplay_reports_left_func m_ReportsLeft = nullptr;
    vornreplay_unanswered_func m_Unanswered = nullptr;
    double m_FirstSeconds = -1.0;
    std::vector<std::string> m_Differences;
};

#endif
