// SPDX-License-Identifier: MIT
// Everything that happened in a run, with times in milliseconds since the
// host started: each script line as it ran, the player's state changes,
// the browser events, who owned the player when, the positions seen, the
// plug-in's calls into the player library and its [ERROR] lines. The
// timeline page, the trace file, the JUnit report and the summary are
// written from RunData, which holds nothing of how it was recorded: a
// reader of a log fills it as well as RunRecord does.
//
// The player's reports arrive on the simulator's thread (AddReport), the
// rest on the browser's thread; one lock keeps the record whole.
#ifndef TOOLS_VBHOST_RUNRECORD_H
#define TOOLS_VBHOST_RUNRECORD_H

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A script line that ran: a browser or host action, or an expectation.
struct RunStep {
    bool expectation = false; // an expect-* line
    double startMs = 0.0;
    double endMs = 0.0;
    int line = 0;
    std::string pass;  // "2/5" inside repeat blocks
    std::string where; // "demo.vbs:12", or the option that made it ("play URL")
    std::string text;
    std::string element;
    bool checked = false; // an expectation, or a result required with "-> N"
    bool met = true;
    bool hasResult = false;
    int result = 0;
    std::string detail; // what was seen
};

struct RunReport {
    double ms = 0.0;
    int previous = 0; // player states, as vornstbapi.h numbers them
    int next = 0;
    int event = -1;              // -1: not known (the state was polled)
    double playerSeconds = -1.0; // simulated time, -1 when not known
    double positionSeconds = -1.0;
    std::string owner;
};

struct RunEvent {
    double ms = 0.0;
    std::string element;
    std::string type; // "seek complete"
    bool duringCall = false;
};

struct RunOwner {
    double ms = 0.0;
    std::string element; // empty: nobody
};

struct RunSample {
    double ms = 0.0;
    std::string element;
    double position = 0.0;  // seconds
    double duration = -1.0; // negative or NaN: not known
};

// A call of the plug-in into the player library, "setVolume(80)", with
// its result (the simulator's call observer).
struct RunCall {
    double ms = 0.0;
    std::string text;
    int result = 0;
};

// One of the plug-in's diagnostic lines, as it was written.
struct RunLogLine {
    double ms = 0.0;
    std::string text;
};

struct RunElement {
    std::string name;
    std::string url;
    double createdMs = 0.0;
    double destroyedMs = -1.0; // negative: still there at the end
};

struct RunData {
    std::string source; // the script, or "play URL"
    std::string version;
    std::string startedAt; // wall-clock time, ISO 8601 UTC
    std::string axis;      // what the time axis is when not the run's time; empty: time
    size_t axisLines = 0;  // the axis is that many lines of a log, a second to a line; 0: time
    double wallMs = 0.0;
    double playerSeconds = -1.0; // simulated time that passed, -1 when not known
    bool simulator = false;
    size_t linesInScript = 0;
    std::vector<RunStep> steps;
    std::vector<RunReport> reports;
    std::vector<RunEvent> events;
    std::vector<RunOwner> owners;
    std::vector<RunSample> samples;
    std::vector<RunElement> elements;
    std::vector<RunCall> calls;     // the player library's calls, when seen
    std::vector<RunLogLine> errors; // the plug-in's [ERROR] lines, when seen
    bool callsSeen = false;         // calls were recorded (else unknown)
    std::string callsUnseen;        // why they were not, when it is not that vbhost ran the plug-in
    bool errorsSeen = false;        // the plug-in's lines were read (else unknown)

    size_t Checked(bool met) const;
    std::map<std::string, int> EventCounts() const;
    // Milliseconds the player spent in `state` (a vornstbapi.h number).
    double MsInState(int state) const;
    // Several lines: lines run, expectations, elements, events, times.
    std::string Summary() const;
};

class RunRecord {
public:
    // Times count from `start`, the moment the host started.
    RunRecord(const std::string& source, const std::string& version, std::chrono::steady_clock::time_point start);

    double NowMs() const;

    void AddStep(const RunStep& step);
    void AddReport(RunReport report); // stamps its owner
    void AddEvent(const RunEvent& event);
    void AddSample(const RunSample& sample);
    void SetOwner(double ms, const std::string& element);
    std::string Owner() const;
    void ElementCreated(const std::string& name, const std::string& url, double ms);
    void ElementDestroyed(const std::string& name, double ms);
    void AddCall(const RunCall& call); // also marks the calls as seen
    void SeeCalls();
    void SetErrors(const std::vector<RunLogLine>& errors); // also marks them as seen
    void Finish(size_t linesInScript, bool simulator, double playerSeconds);

    RunData Data() const;

private:
    mutable std::mutex m_Mutex;
    RunData m_Data;
    std::string m_Owner;
    std::chrono::steady_clock::time_point m_Start;
};

#endif
