// SPDX-License-Identifier: MIT
#include "VirtualTime.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <map>
#include <mutex>
#include <vector>

#include "support/SystemTime.h"

namespace {

// SystemTime takes plain functions, so the clock lives here rather than in
// the VirtualTime object. Never destroyed: a plug-in thread may still be
// winding down while the process exits.
struct Clock {
    std::atomic<long long> nowUs { 0 };
    std::atomic<int> sleeps { 0 };
    std::atomic<long long> sleptUs { 0 };
    std::atomic<bool> installed { false };
    std::atomic<useconds_t> realYieldLimitUs { 0 };

    // Guards the three containers below; the values above are atomic and do not depend on it.
    std::mutex mutex;
    std::map<useconds_t, int> sleepsByLength;
    std::vector<std::function<void(useconds_t)>> hooks;
    // Keyed by due time in virtual milliseconds. Actions with the same time are kept in the order
    // they were added.
    std::multimap<long long, std::function<void()>> actions;

    void Clear(long long startMs)
    {
        std::lock_guard<std::mutex> lock(mutex);
        nowUs = startMs * 1000;
        sleeps = 0;
        sleptUs = 0;
        sleepsByLength.clear();
        hooks.clear();
        actions.clear();
    }

    void RunDueActions()
    {
        // Looks up the earliest action afresh on each pass, because an action may add others or
        // move the clock.
        for (;;) {
            std::function<void()> action;
            {
                std::lock_guard<std::mutex> lock(mutex);
                auto first = actions.begin();
                // Compares whole milliseconds: an action for 300 is not due at 299999 us, but is
                // at 300000 us.
                if (first == actions.end() || first->first > nowUs / 1000) {
                    return;
                }
                // Taken out under the lock, so that two threads cannot run the same action, and
                // called after the lock is released, so that it may call At or After.
                action = std::move(first->second);
                actions.erase(first);
            }
            action();
        }
    }
};

Clock& TheClock()
{
    static Clock* const clock = new Clock;
    return *clock;
}

int VirtualSleep(useconds_t microseconds)
{
    Clock& clock = TheClock();
    // The clock moves before the hooks and actions run, so they see the time at the end of the
    // sleep.
    clock.nowUs += microseconds;
    clock.sleptUs += microseconds;
    ++clock.sleeps;
    std::vector<std::function<void(useconds_t)>> hooks;
    {
        std::lock_guard<std::mutex> lock(clock.mutex);
        ++clock.sleepsByLength[microseconds];
        // Copied so that the hooks run without the mutex. A hook added by another hook first runs
        // at a later sleep.
        hooks = clock.hooks;
    }
    // With the limit at 200, a sleep of 100000 us really waits 200 and one of 50 waits 50.
    const useconds_t realUs = std::min(microseconds, clock.realYieldLimitUs.load());
    if (realUs == 0) {
        sched_yield();
    } else {
        ::usleep(realUs);
    }
    for (const std::function<void(useconds_t)>& hook : hooks) {
        hook(microseconds);
    }
    clock.RunDueActions();
    return 0;
}

int VirtualClock(clockid_t, struct timespec* now)
{
    // The clock id is ignored. A reading of 1500000 us becomes 1 s and 500000000 ns.
    const long long us = TheClock().nowUs;
    now->tv_sec = static_cast<time_t>(us / 1000000);
    now->tv_nsec = static_cast<long>(us % 1000000) * 1000;
    return 0;
}

} // namespace

VirtualTime::VirtualTime(long long startMs, useconds_t realYieldLimitUs)
{
    Clock& clock = TheClock();
    clock.realYieldLimitUs = realYieldLimitUs;
    // The exchange tests and sets the flag in one step. It stays outside the assert, which NDEBUG
    // would remove together with its side effects.
    const bool wasInstalled = clock.installed.exchange(true);
    assert(!wasInstalled && "only one VirtualTime at a time");
    (void)wasInstalled;
    // The start time must be in place before SystemTime begins to read this clock.
    clock.Clear(startMs);
    SystemTime::Replace(VirtualSleep, VirtualClock);
}

VirtualTime::~VirtualTime()
{
    // The real functions come back first, so that later SystemTime calls do not see the clock drop
    // to 0.
    SystemTime::Restore();
    TheClock().Clear(0);
    TheClock().installed = false;
}

long long VirtualTime::NowMs() const
{
    return NowUs() / 1000;
}

long long VirtualTime::NowUs() const
{
    return TheClock().nowUs;
}

void VirtualTime::Advance(long long ms)
{
    // Moves only the time; the sleep counters and hooks are not touched.
    TheClock().nowUs += ms * 1000;
    TheClock().RunDueActions();
}

int VirtualTime::SleepCount() const
{
    return TheClock().sleeps;
}

int VirtualTime::SleepCount(useconds_t microseconds) const
{
    Clock& clock = TheClock();
    std::lock_guard<std::mutex> lock(clock.mutex);
    auto found = clock.sleepsByLength.find(microseconds);
    return found != clock.sleepsByLength.end() ? found->second : 0;
}

long long VirtualTime::SleptUs() const
{
    return TheClock().sleptUs;
}

void VirtualTime::OnSleep(std::function<void(useconds_t)> hook)
{
    Clock& clock = TheClock();
    std::lock_guard<std::mutex> lock(clock.mutex);
    clock.hooks.push_back(std::move(hook));
}

void VirtualTime::At(long long ms, std::function<void()> action)
{
    Clock& clock = TheClock();
    std::lock_guard<std::mutex> lock(clock.mutex);
    clock.actions.emplace(ms, std::move(action));
}

void VirtualTime::After(long long ms, std::function<void()> action)
{
    // The current time is rounded down to whole milliseconds, so After(1) at 1000900 us is due at
    // 1001000 us, 100 us later.
    At(NowMs() + ms, std::move(action));
}
