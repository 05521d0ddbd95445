// SPDX-License-Identifier: MIT
// The simulator's one player, its clock and its reporting thread.
//
// Every library call runs under m_Mutex: it first brings the player up to
// the present (real time since start-up times the speed-up factor), then
// acts. The reporting thread wakes when the next timed change is due or a
// call has queued reports, advances the player, and delivers the reports in
// order with m_Mutex released, so that the callback may call the library
// again. m_DeliveryMutex is held for each delivery and for every change of
// the callback: once a change has returned, the old callback is not running
// and is not called again; the same holds for the host's observer. Order: m_DeliveryMutex before m_Mutex, never the
// other way.
#ifndef TOOLS_SIM_SIMENGINE_H
#define TOOLS_SIM_SIMENGINE_H

#include "SimPlayer.h"
#include "vornsim.h"
#include "vornstbapi.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class SimEngine {
public:
    // Created on first use and never destroyed, so that a call made while
    // the process exits still finds the player.
    static SimEngine& Instance();

    template <typename Action>
    int Call(Action action)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        CatchUp();
        int result = action(m_Player);
        m_Wake.notify_one();
        return result;
    }

    int SetCallback(vornstbapi_playbackEventCallback callback);
    void SetObserver(vornsim_observer_func observer, void* user);
    void SetSpeedup(double factor);
    void Status(VornSimStatus& status);
    int TraceLevel() const
    {
        return m_TraceLevel;
    }

private:
    SimEngine();

    void CatchUp();
    double Factor() const;
    void Run();
    void Deliver(const SimReport& report);
    std::chrono::steady_clock::duration WaitForNextChange() const;

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::recursive_mutex m_DeliveryMutex;
    vornstbapi_playbackEventCallback m_Callback;
    vornsim_observer_func m_Observer;
    void* m_ObserverUser;
    SimPlayer m_Player;
    double m_Speedup;
    int m_TraceLevel;
    std::atomic<unsigned long> m_Reports;
    std::chrono::steady_clock::time_point m_LastRealTime;
    std::thread m_Thread;
};

#endif
