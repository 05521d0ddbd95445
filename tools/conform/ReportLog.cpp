// SPDX-License-Identifier: MIT
#include "ReportLog.h"

#include <algorithm>
#include <memory>

namespace {

// Keeps playback reports in one vector that only grows, and lets other threads wait on it. Record,
// entered through Callback, appends under m_Mutex, wakes waiters through m_Changed, then runs the
// current reaction unlocked. Since nothing is removed, a position from Mark stays a valid index
// for Since and WaitFor.
std::chrono::duration<double> InSeconds(double seconds)
{
    return std::chrono::duration<double>(seconds);
}

} // namespace

ReportLog& ReportLog::Instance()
{
    // Never destroyed: the library's thread may report while the program exits.
    static ReportLog* log = new ReportLog();
    return *log;
}

ReportLog::ReportLog()
    : m_Start(std::chrono::steady_clock::now())
{
}

int ReportLog::Register(PlayerLibrary& library)
{
    NoteCaller();
    // Cleared before the call, because the library may report from inside it and that report would
    // otherwise be marked as late.
    m_Unregistered = false;
    int result = library.setPlaybackEventCallback(&ReportLog::Callback);
    m_Registered = result == 0;
    return result;
}

// The mark is set once the call has returned: a report that enters the
// callback after that point is one the library should no longer make.
int ReportLog::Unregister(PlayerLibrary& library)
{
    NoteCaller();
    int result = library.setPlaybackEventCallback(nullptr);
    m_Registered = false;
    m_Unregistered = true;
    return result;
}

double ReportLog::Now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
}

std::size_t ReportLog::Mark() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Reports.size();
}

std::vector<Report> ReportLog::Since(std::size_t mark) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (mark >= m_Reports.size())
        return {};
    return std::vector<Report>(m_Reports.begin() + static_cast<long>(mark), m_Reports.end());
}

long ReportLog::WaitFor(std::size_t mark, const Match& match, double seconds) const
{
    auto deadline = std::chrono::steady_clock::now() + InSeconds(seconds);
    std::unique_lock<std::mutex> lock(m_Mutex);
    std::size_t next = mark;
    for (;;) {
        for (; next < m_Reports.size(); ++next) {
            if (match(m_Reports[next]))
                return static_cast<long>(next);
        }
        // The wait releases m_Mutex so Record can append. A timeout ends the search only when
        // nothing is left unexamined, so a report landing right at the deadline is still matched.
        if (m_Changed.wait_until(lock, deadline) == std::cv_status::timeout && next == m_Reports.size())
            return -1;
    }
}

bool ReportLog::WaitQuiet(double quiet, double limit) const
{
    double start = Now();
    double end = start + limit;
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        // Quiet counts from the later of this call and the last report. With start 5.0, quiet 0.3
        // and a report at 5.2, the earliest success moves from 5.3 to 5.5.
        double last = std::max(start, m_Reports.empty() ? 0.0 : m_Reports.back().seconds);
        double now = Now();
        if (now - last >= quiet)
            return true;
        if (now >= end)
            return false;
        m_Changed.wait_for(lock, InSeconds(std::min(last + quiet, end) - now));
    }
}

void ReportLog::Nap(double seconds) const
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // There is no predicate, so a finished reaction or a spurious wakeup also ends the nap;
    // callers must test their own condition again.
    m_Changed.wait_for(lock, InSeconds(seconds));
}

void ReportLog::SetReaction(Reaction reaction)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Reaction = std::make_shared<Reaction>(std::move(reaction));
}

bool ReportLog::ClearReaction(double seconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Reaction.reset();
    // Waiting releases m_Mutex, which Record needs to lower the count. Called from within a
    // reaction, this would wait for itself until the time ran out.
    return m_Changed.wait_for(lock, InSeconds(seconds), [this] { return m_ReactionsRunning == 0; });
}

void ReportLog::NoteCaller()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Callers.insert(std::this_thread::get_id());
}

bool ReportLog::IsCaller(std::thread::id thread) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Callers.count(thread) != 0;
}

void ReportLog::Callback(vornstbapi_playbackState previous, vornstbapi_playbackState next,
    vornstbapi_playbackEvent event)
{
    Instance().Record(previous, next, event);
}

void ReportLog::Record(int previous, int next, int event)
{
    Report report { previous, next, event, std::this_thread::get_id(), Now(), m_Unregistered };
    std::shared_ptr<Reaction> reaction;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Reports.push_back(report);
        // The copy keeps the reaction alive if it is replaced or cleared while running. Counting
        // it under the same lock means ClearReaction cannot miss one already taken.
        reaction = m_Reaction;
        if (reaction)
            ++m_ReactionsRunning;
    }
    m_Changed.notify_all();
    if (!reaction)
        return;
    (*reaction)(report);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        --m_ReactionsRunning;
    }
    m_Changed.notify_all();
}
