// SPDX-License-Identifier: MIT
// The player library's side of the stress test. On a thread of its own it
// moves the fake player's state at random and reports every move from the
// library's thread, in bursts of up to a few hundred, faster than the
// adapter's dispatch thread can take them when a transition holds it up;
// between bursts it makes a library function fail with a random result, or
// succeed again, and changes the length, position and pausability that
// the player reports.
//
// The registration of the adapter's callback never fails here: the tests
// of faults cover it, and the stress test's count of reports relies on
// the library calling the adapter exactly while it is registered.
//
//   PlayerChaos chaos(seed, 10, watchdog);
//   chaos.Start();
//   chaos.Pause();   // no report is on its way to the plug-in now
//   ... create or destroy the playback controller ...
//   chaos.Resume();
//   chaos.Stop();
#ifndef TESTS_STRESS_PLAYERCHAOS_H
#define TESTS_STRESS_PLAYERCHAOS_H

#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "Watchdog.h"

class PlayerChaos {
public:
    // failurePercent: the chance, per burst, that a library function starts
    // or stops failing. A hostile library also reports from several threads
    // at once, between its bursts, and lets getters answer 0 without a
    // value now and then.
    PlayerChaos(unsigned seed, int failurePercent, Watchdog& watchdog, bool hostile = false);
    ~PlayerChaos();

    PlayerChaos(const PlayerChaos&) = delete;
    PlayerChaos& operator=(const PlayerChaos&) = delete;

    void Start();
    // Returns once the reporting thread is parked and every report it made
    // has been delivered by the library's thread.
    void Pause();
    void Resume();
    void Stop();

    long long Reports() const;
    long long FailuresInjected() const;
    // Reports of the hostile threads that reached the plug-in.
    long long HostileReportsDelivered() const;

private:
    void Run();
    bool ParkWhilePaused();
    void Burst();
    void ChangeLibrary();
    void ReportFromSeveralThreads();
    int RandomState();
    int RandomEvent();

    std::mt19937 m_Random;
    const int m_FailurePercent;
    const bool m_Hostile;
    Watchdog& m_Watchdog;
    const int m_WatchId;

    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Pausing;
    bool m_Parked;
    bool m_Stopping;
    long long m_Reports;
    long long m_FailuresInjected;
    long long m_HostileReportsDelivered;
    std::set<std::string> m_Failing;
    std::thread m_Thread;
};

#endif
