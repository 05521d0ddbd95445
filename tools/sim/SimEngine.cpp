// SPDX-License-Identifier: MIT
#include "SimEngine.h"

#include "SimEnvironment.h"
#include "SimStates.h"
#include "SimTrace.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The thread also looks at the player this often when nothing is due, so a
// change of pace never leaves it asleep for long.
const std::chrono::milliseconds LONGEST_NAP(50);

// `count` must not exceed the number of values held, as nothing here checks it.
void CopyValues(int* target, const SimSettings::Values& values, size_t count)
{
    std::copy(values.begin(), values.begin() + count, target);
}

} // namespace

SimEngine& SimEngine::Instance()
{
    // The language runs this initialization once even if several threads arrive together, so there
    // is one engine and one reporting thread.
    static SimEngine* engine = new SimEngine();
    return *engine;
}

SimEngine::SimEngine()
    : m_Callback(nullptr)
    , m_Observer(nullptr)
    , m_ObserverUser(nullptr)
    , m_Speedup(SimEnvironment::Number("VORNSIM_SPEEDUP", 1.0, SIM_MIN_SPEEDUP, SIM_MAX_SPEEDUP))
    , m_TraceLevel(TraceLevel::FromEnvironment("VORNSIM_TRACE", "[vornsim]", 0))
    , m_Reports(0)
    , m_LastRealTime(std::chrono::steady_clock::now())
{
    SimSettings& settings = m_Player.Settings();
    // The player's own values serve as fallbacks, so an unset or rejected variable leaves the
    // setting as it was.
    int screenSize = settings.Peek(SimSetting::ScreenSize)[0];
    int videoMode = settings.Peek(SimSetting::VideoMode)[0];
    settings.Poke(SimSetting::ScreenSize,
        { static_cast<int>(SimEnvironment::Number("VORNSIM_SCREEN_SIZE", screenSize, 0, 4)) });
    settings.Poke(SimSetting::VideoMode,
        { static_cast<int>(SimEnvironment::Number("VORNSIM_VIDEO_MODE", videoMode, 0, 11)) });
    // Started last, because Run uses the mutexes, the player and the clock at once and they must
    // be fully built by then.
    m_Thread = std::thread(&SimEngine::Run, this);
}

int SimEngine::SetCallback(vornstbapi_playbackEventCallback callback)
{
    // Waits for a delivery in progress on another thread. The mutex is recursive so that a
    // callback may replace itself from within its own delivery.
    std::lock_guard<std::recursive_mutex> lock(m_DeliveryMutex);
    m_Callback = callback;
    return 0;
}

void SimEngine::SetObserver(vornsim_observer_func observer, void* user)
{
    std::lock_guard<std::recursive_mutex> lock(m_DeliveryMutex);
    m_Observer = observer;
    m_ObserverUser = user;
}

void SimEngine::SetSpeedup(double factor)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Books the time passed so far at the old pace before the factor changes. After 100 ms at
    // factor 2, a switch to 10 must add 200 simulated ms, not 1000.
    CatchUp();
    m_Speedup = std::min(SIM_MAX_SPEEDUP, std::max(SIM_MIN_SPEEDUP, factor));
    // The thread may be napping for a time worked out with the old factor.
    m_Wake.notify_one();
}

void SimEngine::Status(VornSimStatus& status)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    CatchUp();
    const SimSettings& settings = m_Player.Settings();
    const SimMedia& media = m_Player.Media();
    // Also ends the strings below: strncpy is given one byte less than the array, so the last byte
    // stays 0 even when a long URL is cut.
    std::memset(&status, 0, sizeof(status));
    status.state = m_Player.State();
    status.endEvent = m_Player.EndEvent();
    status.positionSeconds = m_Player.PositionMs() / 1000.0;
    // -1 stands for media that is not well formed or has no length.
    status.durationSeconds = media.wellFormed && media.HasLength() ? media.durationMs / 1000.0 : -1.0;
    status.clockSeconds = m_Player.Clock() / 1000.0;
    status.speedup = Factor();
    status.speed = m_Player.Speed();
    status.volume = settings.Peek(SimSetting::Volume)[0];
    status.muted = settings.Peek(SimSetting::Mute)[0];
    CopyValues(status.windowRect, settings.Peek(SimSetting::WindowRect), 4);
    CopyValues(status.clipRect, settings.Peek(SimSetting::ClipRect), 4);
    CopyValues(status.colorKey, settings.Peek(SimSetting::ColorKey), 3);
    status.screenSize = settings.Peek(SimSetting::ScreenSize)[0];
    status.videoMode = settings.Peek(SimSetting::VideoMode)[0];
    status.live = media.live ? 1 : 0;
    status.reports = m_Reports;
    std::strncpy(status.url, media.url.c_str(), sizeof(status.url) - 1);
    if (!media.url.empty())
        std::strncpy(status.refusal, media.refusal.c_str(), sizeof(status.refusal) - 1);
}

// The caller must hold m_Mutex. The whole interval since the last call is counted at the present
// factor, so 50 ms at factor 10 moves the clock by 500 ms.
void SimEngine::CatchUp()
{
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    std::chrono::duration<double, std::milli> elapsed = now - m_LastRealTime;
    m_LastRealTime = now;
    m_Player.Advance(m_Player.Clock() + elapsed.count() * Factor());
}

// A clip's own speedup= paces the time while it is the player's media.
double SimEngine::Factor() const
{
    double own = m_Player.Media().speedup;
    return own > 0.0 ? own : m_Speedup;
}

void SimEngine::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    std::vector<SimReport> reports;
    for (;;) {
        CatchUp();
        SimReport report;
        // Empties the player's queue under the lock into a list that only this thread uses, which
        // can then be walked with the lock released.
        while (m_Player.TakeReport(report))
            reports.push_back(report);
        if (reports.empty()) {
            // Releases the mutex while it waits. An early wake-up does no harm, since the loop
            // catches up and looks again.
            m_Wake.wait_for(lock, WaitForNextChange());
            continue;
        }
        // Released so that the callback may call the library.
        lock.unlock();
        for (const SimReport& queued : reports)
            Deliver(queued);
        reports.clear();
        // Reports queued during the callbacks are picked up on the next pass before any wait, so a
        // notification sent meanwhile is not needed.
        lock.lock();
    }
}

void SimEngine::Deliver(const SimReport& report)
{
    std::lock_guard<std::recursive_mutex> lock(m_DeliveryMutex);
    SimTrace::Report(m_TraceLevel, report, m_Callback != nullptr);
    if (m_Observer != nullptr) {
        // The observer is told before the callback, and also when no callback is set.
        VornSimReport seen { report.previous, report.next, report.event, report.clockMs / 1000.0,
            report.positionMs / 1000.0 };
        m_Observer(&seen, m_ObserverUser);
    }
    if (m_Callback == nullptr)
        return;
    m_Callback(report.previous, report.next, report.event);
    // Counts only reports given to a callback, and only after it returns, so a Status call made
    // inside it does not yet include the current one. The counter is atomic because m_Mutex is not
    // held here.
    ++m_Reports;
}

std::chrono::steady_clock::duration SimEngine::WaitForNextChange() const
{
    double simulated = m_Player.NextChange() - m_Player.Clock();
    // Turns simulated into real time: a change 200 ms ahead at factor 10 is 20 ms away. One
    // already due gives 0, not a negative wait.
    std::chrono::duration<double, std::milli> real(std::max(0.0, simulated / Factor()));
    // The cap comes before the cast, so a very distant change cannot overflow the clock's integer
    // duration.
    if (real >= LONGEST_NAP)
        return LONGEST_NAP;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(real);
}
