// Runs a parsed script against the plug-in as the browser would, on the
// browser's (this) thread, printing each action, each event and the
// progress through the Display.
//
// Expectations on events look at the element's events that came after its
// last command, oldest first, skipping those that an earlier expectation
// matched. While it waits, the runner prints the events as they come and
// polls the elements that a "poll" line asked for; it never calls the
// plug-in from the thread that delivers the events.
#ifndef TOOLS_VBHOST_SCRIPTRUNNER_H
#define TOOLS_VBHOST_SCRIPTRUNNER_H

#include "Browser.h"
#include "Display.h"
#include "EventLog.h"
#include "HostLibraries.h"
#include "Script.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

class ScriptRunner {
public:
    ScriptRunner(Browser& browser, EventLog& events, const HostLibraries& libraries, Display& display,
                 const std::string& source);

    // 0 when every line passed, 1 at the first failed line, whose
    // "source:line: what was seen" is then in Error().
    int Run(const std::vector<ScriptCommand>& commands);
    const std::string& Error() const { return m_Error; }
    // The line being run, for a time-out's message; null outside Run.
    const ScriptCommand* Current() const { return m_Current.load(); }

private:
    typedef EventLog::Clock Clock;

    struct View {
        size_t cursor = 0;     // first event that expectations look at
        double pollMs = 0.0;   // 0: not polled
        Clock::time_point nextPoll;
        bool polled = false;
        double position = 0.0;
        double duration = 0.0;
    };

    bool Execute(const ScriptCommand& command);
    bool Command(const ScriptCommand& command);
    bool Query(const ScriptCommand& command);
    bool ExpectEvent(const ScriptCommand& command);
    bool ExpectNoEvent(const ScriptCommand& command);
    bool ExpectEnd(const ScriptCommand& command);
    bool ExpectValue(const ScriptCommand& command);
    bool ExpectPlayer(const ScriptCommand& command);
    bool Simulator(const ScriptCommand& command, VornSimStatus& status);
    int CallTable(const ScriptCommand& command, OVB_t* element);
    bool Result(const ScriptCommand& command, int result);

    template <typename Done>
    bool WaitUntil(Clock::time_point deadline, Done done);
    static Clock::time_point After(double milliseconds);
    void Pump();
    void PollElements();
    ProgressSample Sample() const;
    bool FindEvent(const std::string& element, int type, size_t& index) const;
    std::string EventsSince(const std::string& element) const;
    double ReadValue(const ScriptCommand& command, OVB_t* element, int& result) const;

    void Say(const ScriptCommand& command, const std::string& text);
    bool Fail(const ScriptCommand& command, const std::string& what);

    Browser& m_Browser;
    EventLog& m_Events;
    const HostLibraries& m_Libraries;
    Display& m_Display;
    std::string m_Source;
    std::string m_Error;
    std::atomic<const ScriptCommand*> m_Current;
    std::map<std::string, View> m_Views;
    std::string m_Focus; // the element the progress line shows
    std::string m_LastEvent;
    size_t m_Printed;
};

#endif
