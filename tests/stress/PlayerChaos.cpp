// SPDX-License-Identifier: MIT
#include "PlayerChaos.h"

#include <chrono>
#include <vector>

#include "FakePlayer.h"
#include "LockedRead.h"
#include "PlayerFaults.h"

namespace {

// Outside the tables, but inside the range that the enumerations' types can
// hold in C++ (0 to 15): a value beyond it would make the fake's own
// conversion undefined.
const int OUT_OF_TABLE_STATES[] = { 0, 9, 15 };
const int OUT_OF_TABLE_EVENTS[] = { 0, 12, 15 };

const int LONGEST_BURST = 240;

// Getters that a hostile library answers without writing, for good once it
// starts.
const char* const UNWRITTEN_GETTERS[] = { "vornstbapi_getPositionInSeconds", "vornstbapi_getLengthInSeconds",
    "vornstbapi_canPause" };
const int LONGEST_REST_US = 400;

template <typename T, size_t Count>
T Pick(const T (&table)[Count], std::mt19937& random)
{
    return table[random() % Count];
}

} // namespace

PlayerChaos::PlayerChaos(unsigned seed, int failurePercent, Watchdog& watchdog, bool hostile)
    : m_Random(seed)
    , m_FailurePercent(failurePercent)
    , m_Hostile(hostile)
    , m_Watchdog(watchdog)
    , m_WatchId(watchdog.Watch("player library thread (stress)"))
    , m_Pausing(false)
    , m_Parked(false)
    , m_Stopping(false)
    , m_Reports(0)
    , m_FailuresInjected(0)
    , m_HostileReportsDelivered(0)
{
}

PlayerChaos::~PlayerChaos()
{
    Stop();
}

void PlayerChaos::Start()
{
    m_Thread = std::thread(&PlayerChaos::Run, this);
}

void PlayerChaos::Pause()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Pausing = true;
    m_Changed.wait(lock, [this] { return m_Parked || !m_Thread.joinable(); });
    lock.unlock();
    FakePlayer::Get().WaitForLibraryThread();
}

void PlayerChaos::Resume()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pausing = false;
    }
    m_Changed.notify_all();
}

void PlayerChaos::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
    m_Watchdog.Done(m_WatchId);
    FakePlayer::Get().WaitForLibraryThread();
}

long long PlayerChaos::Reports() const
{
    return LockedRead(m_Mutex, m_Reports);
}

long long PlayerChaos::FailuresInjected() const
{
    return LockedRead(m_Mutex, m_FailuresInjected);
}

long long PlayerChaos::HostileReportsDelivered() const
{
    return LockedRead(m_Mutex, m_HostileReportsDelivered);
}

void PlayerChaos::Run()
{
    while (ParkWhilePaused()) {
        m_Watchdog.Progress(m_WatchId, "reporting a burst of state changes");
        Burst();
        m_Watchdog.Progress(m_WatchId, "changing the library's results");
        ChangeLibrary();
        if (m_Hostile) {
            m_Watchdog.Progress(m_WatchId, "reporting from several threads at once");
            ReportFromSeveralThreads();
        }
        // Keeps the fake library's own queue short; the adapter's is what
        // is meant to overflow.
        m_Watchdog.Progress(m_WatchId, "waiting for the library thread to deliver the burst");
        FakePlayer::Get().WaitForLibraryThread();
        std::this_thread::sleep_for(std::chrono::microseconds(m_Random() % LONGEST_REST_US));
    }
}

// False once the chaos is to stop.
bool PlayerChaos::ParkWhilePaused()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_Pausing && !m_Stopping) {
        m_Parked = true;
        m_Changed.notify_all();
        m_Watchdog.Progress(m_WatchId, "parked while the browser's thread changes the controller");
        m_Watchdog.Done(m_WatchId);
        m_Changed.wait(lock, [this] { return !m_Pausing || m_Stopping; });
        m_Parked = false;
        m_Watchdog.Progress(m_WatchId, "resumed");
    }
    return !m_Stopping;
}

void PlayerChaos::Burst()
{
    FakePlayer& player = FakePlayer::Get();
    const int reports = 1 + static_cast<int>(m_Random() % LONGEST_BURST);
    for (int report = 0; report < reports; ++report) {
        player.MoveTo(RandomState(), RandomEvent());
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Reports += reports;
}

void PlayerChaos::ChangeLibrary()
{
    FakePlayer& player = FakePlayer::Get();
    player.SetLength(static_cast<int>(m_Random() % 4) * 60);
    player.SetPosition(static_cast<int>(m_Random() % 120));
    player.SetCanPause(static_cast<int>(m_Random() % 2));
    if (m_Hostile && m_Random() % 200 == 0) {
        player.LeaveOutValuesUnwritten(Pick(UNWRITTEN_GETTERS, m_Random));
    }
    if (static_cast<int>(m_Random() % 100) >= m_FailurePercent) {
        return;
    }
    const std::string function = PlayerFaults::Function(m_Random());
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Failing.erase(function) > 0) {
        player.SetResult(function, 0);
        return;
    }
    m_Failing.insert(function);
    player.SetResult(function, PlayerFaults::Failure(m_Random()));
    ++m_FailuresInjected;
}

// The library's own state is not moved: these are reports that disagree
// with it, made on threads of their own, straight to the adapter.
void PlayerChaos::ReportFromSeveralThreads()
{
    std::vector<std::vector<int>> triples;
    const int count = static_cast<int>(m_Random() % LONGEST_BURST);
    for (int report = 0; report < count; ++report) {
        triples.push_back({ RandomState(), RandomState(), RandomEvent() });
    }
    const int threads = 2 + static_cast<int>(m_Random() % 3);
    const int delivered = FakePlayer::Get().ReportFromThreads(threads, triples);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_HostileReportsDelivered += delivered;
}

// Mostly states of the player's table, now and then one outside it.
int PlayerChaos::RandomState()
{
    if (m_Random() % 25 == 0) {
        return Pick(OUT_OF_TABLE_STATES, m_Random);
    }
    return VORNSTBAPI_STATE_STOPPED + static_cast<int>(m_Random() % 8);
}

// Mostly "no event", often a new length, now and then an end or an error.
int PlayerChaos::RandomEvent()
{
    const unsigned roll = m_Random() % 50;
    if (roll < 30) {
        return VORNSTBAPI_EVENT_NONE;
    }
    if (roll < 36) {
        return VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED;
    }
    if (roll == 49) {
        return Pick(OUT_OF_TABLE_EVENTS, m_Random);
    }
    return VORNSTBAPI_EVENT_MEDIA_READ_STALLED + static_cast<int>(m_Random() % 9);
}
