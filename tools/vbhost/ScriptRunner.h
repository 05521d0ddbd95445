// SPDX-License-Identifier: MIT
// Runs a parsed script against the plug-in as the browser would, on the
// browser's (this) thread, printing each action, each event and the
// progress through the Display, and writing all of it into the RunRecord.
//
// Expectations on events look at the element's events that came after its
// last command, oldest first, skipping those that an earlier expectation
// matched. While it waits, the runner prints the events as they come and
// polls the elements that a "poll" line asked for; it never calls the
// plug-in from the thread that delivers the events.
//
// The player's state comes from the simulator's observer, on the
// simulator's thread, straight into the record; with another player
// library the runner reads vornstbapi_getPlaybackState at every turn.
// The owner of the player is the element whose "play" the plug-in last
// accepted, until it is destroyed: the plug-in's rule for the one player.
//
// Errors that the player reports (from the simulator's observer, or with
// any other library from the plug-in's [ERROR] lines) belong to the owner
// of the player then. An expect-error line takes them; one that no
// expect-error took fails the script at the element's next action, at its
// playback end (expect-end), or at the end of the script.
//
// Threads and locks: m_ErrorsMutex guards m_Errors, which the simulator's
// thread appends to from the observer; nothing is called under it.
#ifndef TOOLS_VBHOST_SCRIPTRUNNER_H
#define TOOLS_VBHOST_SCRIPTRUNNER_H

#include "Browser.h"
#include "Display.h"
#include "EventLog.h"
#include "HostLibraries.h"
#include "PluginNotices.h"
#include "RunRecord.h"
#include "Script.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class ScriptRunner {
public:
    ScriptRunner(Browser& browser, EventLog& events, const HostLibraries& libraries, PluginNotices& notices,
        Display& display, RunRecord& record, const std::string& source, bool keepGoing);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // 0 when every line passed, 1 when one failed (the first stops the
    // run unless keepGoing); each failure's "where: line: what was seen"
    // is then in Failures().
    int Run(const std::vector<ScriptCommand>& commands);
    const std::vector<std::string>& Failures() const
    {
        return m_Failures;
    }
    // The line being run, for a time-out's message; null outside Run.
    const ScriptCommand* Current() const
    {
        return m_Current.load();
    }
    // "demo.vbs:12" or the command's origin, with its pass in a repeat.
    std::string Where(const ScriptCommand& command) const;

private:
    typedef EventLog::Clock Clock;

    struct ErrorSeen {
        double seconds;      // since start-up
        std::string element; // the owner of the player then, empty: none
        PlayerError error;
        bool taken;
    };

    struct View {
        size_t cursor = 0;   // first event that expectations look at
        double pollMs = 0.0; // 0: not polled
        Clock::time_point nextPoll;
        bool polled = false;
        double position = 0.0;
        double duration = 0.0;
        std::string lastEvent;
    };

    bool Execute(const ScriptCommand& command);
    bool Command(const ScriptCommand& command);
    bool Query(const ScriptCommand& command);
    bool ExpectEvent(const ScriptCommand& command);
    bool ExpectNoEvent(const ScriptCommand& command);
    bool ExpectEnd(const ScriptCommand& command);
    bool ExpectValue(const ScriptCommand& command);
    bool ExpectPlayer(const ScriptCommand& command);
    bool ExpectError(const ScriptCommand& command);
    void AddError(const std::string& element, const PlayerError& error);
    // Takes the oldest error of the element not taken yet, of `event` if
    // that is not empty; false when there is none.
    bool TakeError(const std::string& element, const std::string& event, ErrorSeen& taken);
    std::string ErrorsOf(const std::string& element);
    std::string Unexpected(const ErrorSeen& seen) const;
    void FailUnexpectedErrors();
    bool Simulator(const ScriptCommand& command, VornSimStatus& status);
    int CallTable(const ScriptCommand& command, OVB_t* element);
    bool Result(const ScriptCommand& command, int result);
    void FollowOwner(const ScriptCommand& command, bool elementExists);

    template <typename Done>
    bool WaitUntil(Clock::time_point deadline, Done done);
    static Clock::time_point After(double milliseconds);
    void Pump();
    void CollectErrors();
    void ShowErrors();
    void PollElements();
    void PollPlayerState();
    void Sample();
    std::vector<ProgressSample> Progress() const;
    bool Position(const std::string& element, const View& view, const VornSimStatus* status, double& position,
        double& duration) const;
    bool FindEvent(const std::string& element, int type, size_t& index) const;
    std::string EventsSince(const std::string& element) const;
    std::string PlayerStateName() const;
    double ReadValue(const ScriptCommand& command, OVB_t* element, int& result) const;

    void Say(const ScriptCommand& command, const std::string& text);
    bool Fail(const ScriptCommand& command, const std::string& what);

    static void Observe(const VornSimReport* report, void* user);
    static void ObserveCall(const char* call, int result, void* user);

    Browser& m_Browser;
    EventLog& m_Events;
    const HostLibraries& m_Libraries;
    PluginNotices& m_Notices;
    Display& m_Display;
    RunRecord& m_Record;
    std::string m_Source;
    bool m_KeepGoing;
    bool m_Observed; // the simulator's observer records the player's reports
    std::vector<std::string> m_Failures;
    std::atomic<const ScriptCommand*> m_Current;
    RunStep* m_Step; // the step being run
    std::map<std::string, View> m_Views;
    size_t m_Printed;
    int m_PolledState;
    Clock::time_point m_NextSample;
    std::mutex m_ErrorsMutex;
    std::vector<ErrorSeen> m_Errors;
    size_t m_ErrorsShown;
};

#endif
