// SPDX-License-Identifier: MIT
#include "Watchdog.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

const std::chrono::milliseconds CHECK_INTERVAL(100);
const int DEBUGGER_SECONDS = 60;

long long MillisecondsBetween(Watchdog::TimePoint earlier, Watchdog::TimePoint later)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(later - earlier).count();
}

} // namespace

// The monitor thread does not run until Start; until then, only direct calls to Check look for
// stuck threads.
Watchdog::Watchdog(int reportFd, std::chrono::milliseconds limit, bool traceThreads, Clock clock)
    : m_ReportFd(reportFd)
    , m_Limit(limit)
    , m_TraceThreads(traceThreads)
    , m_Clock(clock)
    , m_Stop(false)
{
}

Watchdog::~Watchdog()
{
    {
        // Setting the flag under the mutex keeps Monitor from missing the wake-up between testing
        // m_Stop and going to sleep.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Stopping.notify_all();
    if (m_Monitor.joinable()) {
        m_Monitor.join();
    }
}

// The returned number is an index into m_Threads. Entries are never removed, so it stays valid for
// the watchdog's life. The quiet time counts from here, even if the thread never calls Progress.
int Watchdog::Watch(const std::string& thread)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Threads.push_back(Watched { thread, "starting", m_Clock(), false });
    return static_cast<int>(m_Threads.size()) - 1;
}

void Watchdog::Progress(int thread, const std::string& phase)
{
    const TimePoint now = m_Clock();
    std::lock_guard<std::mutex> lock(m_Mutex);
    Watched& watched = m_Threads[static_cast<size_t>(thread)];
    watched.m_Phase = phase;
    watched.m_LastProgress = now;
    // Progress also ends a Done, so a parked thread is watched again from this moment.
    watched.m_Done = false;
}

void Watchdog::Done(int thread)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Threads[static_cast<size_t>(thread)].m_Done = true;
}

void Watchdog::Start()
{
    m_Monitor = std::thread(&Watchdog::Monitor, this);
}

void Watchdog::Check()
{
    // Read before locking: progress recorded while this waits for the mutex gives a negative
    // difference, which never exceeds the limit.
    const TimePoint now = m_Clock();
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (const Watched& watched : m_Threads) {
        // The comparison is strict: with a limit of 10000 ms, a quiet time of 10000 ms passes and
        // 10001 ms fires.
        if (!watched.m_Done && now - watched.m_LastProgress > m_Limit) {
            // Fire locks the same non-recursive mutex. It never returns, so the loop does not
            // continue without the lock.
            lock.unlock();
            Fire(now);
        }
    }
}

void Watchdog::Monitor()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // wait_for gives false on a timeout, which leads to a check, and true once m_Stop is set,
    // which ends the thread.
    while (!m_Stopping.wait_for(lock, CHECK_INTERVAL, [this] { return m_Stop; })) {
        lock.unlock();
        Check();
        lock.lock();
    }
}

// The lock stays free so that a stuck thread holding it cannot hide; what
// is printed may be a moment old, which is all it needs to be.
void Watchdog::Fire(TimePoint now)
{
    dprintf(m_ReportFd, "watchdog: no progress for more than %lld ms; the run looks deadlocked\n",
        static_cast<long long>(m_Limit.count()));
    std::vector<Watched> threads;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        threads = m_Threads;
    }
    for (const Watched& watched : threads) {
        const long long quiet = MillisecondsBetween(watched.m_LastProgress, now);
        dprintf(m_ReportFd, "watchdog: %s %s: %s (last progress %lld ms ago)\n",
            !watched.m_Done && quiet > m_Limit.count() ? "STUCK" : "ok   ", watched.m_Name.c_str(),
            watched.m_Phase.c_str(), quiet);
    }
    if (m_TraceThreads) {
        TraceThreads();
    }
    std::abort();
}

// Best effort: the debugger may be missing or not allowed to attach (under
// an emulator, for one), and then only the lines above are printed.
void Watchdog::TraceThreads() const
{
    // Where the kernel lets only ancestors trace a process, the debugger, started here as a
    // descendant, could not attach without this.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    char command[256];
    // The time limit keeps a hanging debugger from holding up the abort, and the empty input keeps
    // it from waiting for commands.
    std::snprintf(command, sizeof command,
        "timeout %d gdb -q -nx -batch -p %d -ex 'info threads' -ex 'thread apply all bt' </dev/null 1>&%d 2>&%d",
        DEBUGGER_SECONDS, static_cast<int>(getpid()), m_ReportFd, m_ReportFd);
    dprintf(m_ReportFd, "watchdog: stacks of every thread follow\n");
    if (std::system(command) != 0) {
        dprintf(m_ReportFd, "watchdog: no stacks: the debugger could not attach\n");
    }
}
