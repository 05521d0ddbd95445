// SPDX-License-Identifier: MIT
// The player of the replay library: makes the reports it was given, in
// their order, on its own thread, and answers the plug-in's calls from
// what it was told and from the state of its last report.
//
// The calls that make the player change (play, stop, pause, resume, the
// seeks) change nothing here: the change is the log's next report, which
// waits for the call (see vornreplay.h). Every other call succeeds;
// setters are kept and read back; the position runs from the last seek
// while the state is "playing"; the length is the "duration=" of the
// played URL when it has one, else 0 (no length), since no log holds it.
//
// A report that leads up to an answer changes the state when it is due
// and is held until the answer is made (vornreplay.h, withAnswer).
//
// Threads: one lock (m_Mutex) guards everything; the reporting thread
// releases it before it calls the plug-in's callback, so the callback may
// call any function of the library.
#ifndef TOOLS_REPLAY_REPLAYPLAYER_H
#define TOOLS_REPLAY_REPLAYPLAYER_H

#include "VornAnswers.h"
#include "vornreplay.h"
#include "vornstbapi.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ReplayPlayer {
public:
    typedef VornAnswers::Call Trigger;

    static ReplayPlayer& Instance();
    ~ReplayPlayer();

    int Load(const VornReplayReport* reports, int count);
    void SetEventCounter(vornreplay_event_counter counter, void* user);
    void CallBegins(int call);
    int ReportsLeft(int call);
    int Unanswered();

    int SetCallback(vornstbapi_playbackEventCallback callback);
    vornstbapi_playbackState State();
    // A call that makes the player change; `url` for play, `seconds` for a seek.
    int Transition(Trigger trigger, const char* url = nullptr, int seconds = 0);
    int Position(int& seconds);
    int Length(int& seconds);
    void Set(const std::string& name, std::vector<int> values);
    // The values last set under `name`, or `fallback`.
    std::vector<int> Get(const std::string& name, std::vector<int> fallback);

private:
    typedef std::chrono::steady_clock Clock;

    ReplayPlayer();
    void Run();
    bool Due(Clock::time_point& when);
    Trigger Available(Trigger trigger) const;
    void AdvancePosition(Clock::time_point now);
    static void Make(vornstbapi_playbackEventCallback callback, const VornReplayReport& report);

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::thread m_Thread;
    bool m_Stopping = false;
    vornstbapi_playbackEventCallback m_Callback = nullptr;
    std::vector<VornReplayReport> m_Reports;
    size_t m_Next = 0;
    std::vector<VornReplayReport> m_Held; // the player is there already; made with the answer after them
    int m_Call = 0;
    std::map<int, Clock::time_point> m_CallStarts;
    Clock::time_point m_LastReport;
    const int m_EventWaitMs;
    vornreplay_event_counter m_EventCounter = nullptr;
    void* m_EventUser = nullptr;
    int m_EventsSeen = 0;
    Clock::time_point m_EventsChanged; // when the counter last moved
    bool m_AnswerUnread = false;       // the last report answered a call and its state was not read yet
    size_t m_WaitingFor = SIZE_MAX;    // the report waiting for events, since m_WaitingSince
    Clock::time_point m_WaitingSince;
    int m_Calls[VornAnswers::CALLS] = {};
    int m_Used[VornAnswers::CALLS] = {};
    int m_Unanswered = 0;
    vornstbapi_playbackState m_State = VORNSTBAPI_STATE_STOPPED;
    double m_Position = 0.0;
    Clock::time_point m_PositionAt;
    int m_Length = 0;
    std::map<std::string, std::vector<int>> m_Settings;
};

#endif
