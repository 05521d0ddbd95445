// SPDX-License-Identifier: MIT
// Ends a run that has stopped making progress, as a deadlock would stop it.
//
// Each watched thread reports progress and names what it does next; when a
// watched thread has made none for longer than the limit, the watchdog
// writes, to the descriptor it was given, which threads it watches, what
// each was doing and how long ago it last moved on, then (if asked to) the
// stack of every thread of the process as the debugger sees it, and
// aborts, so that a core dump shows the rest.
//
//   Watchdog watchdog(log.RealStderr(), std::chrono::seconds(10), true);
//   const int browser = watchdog.Watch("browser thread");
//   watchdog.Start();
//   watchdog.Progress(browser, "g_play(slot 2)");
//
// Start runs the checks on a thread of the watchdog's own, every 100 ms of
// real time; Check makes one check at once (with the clock given at
// construction, so that a test can move time on). Every member may be
// called from any thread.
#ifndef TESTS_STRESS_WATCHDOG_H
#define TESTS_STRESS_WATCHDOG_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Watchdog {
public:
    typedef std::chrono::steady_clock::time_point TimePoint;
    typedef std::function<TimePoint()> Clock;

    Watchdog(int reportFd, std::chrono::milliseconds limit, bool traceThreads,
        Clock clock = &std::chrono::steady_clock::now);
    ~Watchdog();

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    int Watch(const std::string& thread);
    void Progress(int thread, const std::string& phase);
    // The thread is finished, or parked on purpose, and is not expected to
    // make progress until its next Progress.
    void Done(int thread);

    void Start();
    void Check();

private:
    struct Watched {
        std::string m_Name;
        std::string m_Phase;
        TimePoint m_LastProgress;
        bool m_Done;
    };

    void Monitor();
    [[noreturn]] void Fire(TimePoint now);
    void TraceThreads() const;

    const int m_ReportFd;
    const std::chrono::milliseconds m_Limit;
    const bool m_TraceThreads;
    const Clock m_Clock;

    std::mutex m_Mutex;
    std::condition_variable m_Stopping;
    bool m_Stop;
    std::vector<Watched> m_Threads;
    std::thread m_Monitor;
};

#endif
