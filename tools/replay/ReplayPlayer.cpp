// SPDX-License-Identifier: MIT
#include "ReplayPlayer.h"

#include "VornNames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// VORNREPLAY_TRACE=1: every call that makes the player change and every
// report, on standard error, beside the plug-in's own lines.
bool Tracing()
{
    static const bool tracing = [] {
        const char* value = std::getenv("VORNREPLAY_TRACE");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return tracing;
}

// The "duration=N" of a URL's query, 0 without one.
int LengthOfUrl(const char* url)
{
    const char* query = url != nullptr ? std::strchr(url, '?') : nullptr;
    for (const char* at = query; at != nullptr; at = std::strchr(at + 1, '&')) {
        if (std::strncmp(at + 1, "duration=", 9) == 0)
            return std::atoi(at + 10);
    }
    return 0;
}

// The wait for the browser's events before a report, in milliseconds.
int EventWaitMs()
{
    const char* value = std::getenv("VORNREPLAY_EVENT_WAIT_MS");
    char* end = nullptr;
    const long wait = value != nullptr ? std::strtol(value, &end, 10) : -1;
    return value != nullptr && *value != '\0' && *end == '\0' && wait >= 0 && wait <= 60000 ? static_cast<int>(wait)
                                                                                            : VORNREPLAY_EVENT_WAIT_MS;
}

} // namespace

ReplayPlayer& ReplayPlayer::Instance()
{
    static ReplayPlayer player;
    return player;
}

ReplayPlayer::ReplayPlayer()
    : m_LastReport(Clock::now())
    , m_EventWaitMs(EventWaitMs())
    , m_PositionAt(Clock::now())
{
    m_Thread = std::thread([this] { Run(); });
}

ReplayPlayer::~ReplayPlayer()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

// A live stream cannot pause: the player stops it instead, so a pause
// answers a stop's report as well. Called with the lock held.
ReplayPlayer::Trigger ReplayPlayer::Available(Trigger trigger) const
{
    const bool waiting = m_Calls[trigger] <= m_Used[trigger];
    return trigger == VornAnswers::CALL_STOP && waiting
            && m_Calls[VornAnswers::CALL_PAUSE] > m_Used[VornAnswers::CALL_PAUSE]
        ? VornAnswers::CALL_PAUSE
        : trigger;
}

int ReplayPlayer::Load(const VornReplayReport* reports, int count)
{
    if (reports == nullptr && count > 0)
        return 1;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Reports.assign(reports, reports + (count > 0 ? count : 0));
        m_Next = 0;
        m_Held.clear();
        m_WaitingFor = SIZE_MAX;
        m_Call = 0;
        m_CallStarts.clear();
        m_CallStarts[0] = Clock::now();
        m_LastReport = Clock::now();
        for (int trigger = 0; trigger < VornAnswers::CALLS; ++trigger)
            m_Calls[trigger] = m_Used[trigger] = 0;
        m_Unanswered = 0;
    }
    m_Changed.notify_all();
    return 0;
}

void ReplayPlayer::SetEventCounter(vornreplay_event_counter counter, void* user)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_EventCounter = counter;
    m_EventUser = user;
    m_EventsSeen = 0;
    m_EventsChanged = Clock::now();
}

void ReplayPlayer::CallBegins(int call)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Call = call;
        m_CallStarts[call] = Clock::now();
    }
    m_Changed.notify_all();
}

int ReplayPlayer::ReportsLeft(int call)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int left = 0;
    for (size_t index = m_Next; index < m_Reports.size(); ++index)
        left += m_Reports[index].afterCall <= call ? 1 : 0;
    return left;
}

int ReplayPlayer::Unanswered()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Unanswered;
}

int ReplayPlayer::SetCallback(vornstbapi_playbackEventCallback callback)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Callback = callback;
    return 0;
}

vornstbapi_playbackState ReplayPlayer::State()
{
    vornstbapi_playbackState state;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        state = m_State;
        if (!m_AnswerUnread)
            return state;
        m_AnswerUnread = false;
    }
    m_Changed.notify_all();
    return state;
}

int ReplayPlayer::Transition(Trigger trigger, const char* url, int seconds)
{
    if (Tracing())
        std::fprintf(stderr, "[vornreplay] %s(%s)\n", VornAnswers::CallName(trigger), url != nullptr ? url : "");
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Calls[trigger];
        AdvancePosition(Clock::now());
        if (trigger == VornAnswers::CALL_PLAY) {
            m_Length = LengthOfUrl(url);
            m_Position = 0.0;
        } else if (trigger == VornAnswers::CALL_SEEK) {
            m_Position = seconds;
        }
    }
    m_Changed.notify_all();
    return 0;
}

int ReplayPlayer::Position(int& seconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    AdvancePosition(Clock::now());
    seconds = static_cast<int>(m_Position);
    return 0;
}

int ReplayPlayer::Length(int& seconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    seconds = m_Length;
    return 0;
}

void ReplayPlayer::Set(const std::string& name, std::vector<int> values)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Settings[name] = values;
}

std::vector<int> ReplayPlayer::Get(const std::string& name, std::vector<int> fallback)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Settings.find(name);
    return found != m_Settings.end() ? found->second : fallback;
}

// Called with the lock held.
void ReplayPlayer::AdvancePosition(Clock::time_point now)
{
    if (m_State == VORNSTBAPI_STATE_PLAYING)
        m_Position += std::chrono::duration<double>(now - m_PositionAt).count();
    m_PositionAt = now;
}

// Called with the lock held: whether the next report may be made now, or
// else in `when` the time to look again (the far future: at the next call).
bool ReplayPlayer::Due(Clock::time_point& when)
{
    when = Clock::now() + std::chrono::hours(24);
    if (m_Next >= m_Reports.size())
        return false;
    const VornReplayReport& report = m_Reports[m_Next];
    const Trigger trigger = Available(VornAnswers::Answered(report.previous, report.next, report.event));
    // The plug-in writes a report's line when it handles it, which may be
    // after the browser's next call: a report whose call has come is not
    // held back for the browser's call that its line follows.
    const bool answered = trigger != VornAnswers::CALL_NONE && m_Calls[trigger] > m_Used[trigger];
    auto start = m_CallStarts.find(report.afterCall);
    const bool callBegun = report.afterCall <= m_Call && start != m_CallStarts.end();
    if (!callBegun && !answered)
        return false;
    Clock::time_point anchor = callBegun ? std::max(start->second, m_LastReport) : m_LastReport;
    Clock::time_point due = anchor
        + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(report.delayMs));
    if (!answered && trigger != VornAnswers::CALL_NONE)
        due = std::max(due, anchor + std::chrono::milliseconds(VORNREPLAY_CALL_WAIT_MS));
    const Clock::time_point read = m_LastReport + std::chrono::milliseconds(VORNREPLAY_READ_WAIT_MS);
    if (m_AnswerUnread && Clock::now() < read)
        due = std::max(due, read);
    if (m_EventCounter != nullptr && Clock::now() >= due) {
        const int seen = m_EventCounter(m_EventUser);
        if (seen != m_EventsSeen) {
            m_EventsSeen = seen;
            m_EventsChanged = Clock::now();
        }
        // The wait counts from when the report was otherwise due, or the
        // last event, whichever is later. The events come on the plug-in's
        // thread, which does not wake this one: it looks again in a moment.
        if (m_WaitingFor != m_Next) {
            m_WaitingFor = m_Next;
            m_WaitingSince = Clock::now();
        }
        const Clock::time_point given = std::max(m_EventsChanged, m_WaitingSince)
            + std::chrono::milliseconds(m_EventWaitMs);
        if (seen < report.eventsBefore && Clock::now() < given) {
            when = std::min(given, Clock::now() + std::chrono::milliseconds(2));
            return false;
        }
    }
    if (Clock::now() < due) {
        // A call that the report waits for wakes the thread up before.
        when = due;
        return false;
    }
    m_AnswerUnread = trigger != VornAnswers::CALL_NONE;
    if (trigger != VornAnswers::CALL_NONE) {
        if (m_Calls[trigger] > m_Used[trigger]) {
            ++m_Used[trigger];
        } else {
            ++m_Unanswered;
            if (Tracing())
                std::fprintf(stderr, "[vornreplay] no %s call came for the next report\n",
                    VornAnswers::CallName(trigger));
        }
    }
    return true;
}

void ReplayPlayer::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Stopping) {
        Clock::time_point when;
        if (!Due(when)) {
            m_Changed.wait_until(lock, when);
            continue;
        }
        const VornReplayReport report = m_Reports[m_Next++];
        AdvancePosition(Clock::now());
        m_State = static_cast<vornstbapi_playbackState>(report.next);
        m_LastReport = Clock::now();
        m_Held.push_back(report);
        if (report.withAnswer != 0)
            continue;
        std::vector<VornReplayReport> made;
        made.swap(m_Held);
        vornstbapi_playbackEventCallback callback = m_Callback;
        lock.unlock();
        for (const VornReplayReport& one : made)
            Make(callback, one);
        lock.lock();
    }
}

void ReplayPlayer::Make(vornstbapi_playbackEventCallback callback, const VornReplayReport& report)
{
    if (Tracing())
        std::fprintf(stderr, "[vornreplay] report '%s' '%s' '%s' (after the browser's call %d)\n",
            VornNames::StateName(report.previous), VornNames::StateName(report.next),
            VornNames::EventName(report.event), report.afterCall);
    if (callback != nullptr)
        callback(static_cast<vornstbapi_playbackState>(report.previous),
            static_cast<vornstbapi_playbackState>(report.next), static_cast<vornstbapi_playbackEvent>(report.event));
}
