// SPDX-License-Identifier: MIT
#include "LockWatch.h"

#include <errno.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Stands in front of pthread_mutex_lock so that a test learns when one watched thread meets a busy
// lock. The wrapper tries the lock, announces a busy one through the shared Watch object and then
// really waits, while WaitUntilBlockedOr sleeps on that object's condition variable.
extern "C" int __real_pthread_mutex_lock(pthread_mutex_t* mutex);
extern "C" int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex);

namespace {

struct Watch {
    std::atomic<bool> active { false };
    std::atomic<pthread_t> thread {};
    std::atomic<bool> blocked { false };
    std::mutex mutex;
    std::condition_variable changed;
};

Watch& TheWatch()
{
    static Watch* const watch = new Watch;
    return *watch;
}

// The announcement locks a std::mutex, which comes back through the wrapper.
thread_local bool t_announcing = false;

void Announce()
{
    Watch& watch = TheWatch();
    t_announcing = true;
    {
        std::lock_guard<std::mutex> lock(watch.mutex);
        watch.blocked = true;
    }
    watch.changed.notify_all();
    t_announcing = false;
}

} // namespace

int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex)
{
    Watch& watch = TheWatch();
    if (!watch.active || t_announcing || !pthread_equal(pthread_self(), watch.thread.load())) {
        return __real_pthread_mutex_lock(mutex);
    }
    const int tried = pthread_mutex_trylock(mutex);
    // On 0 the trylock has already taken the mutex, so locking again here could deadlock; other
    // errors go to the caller unchanged.
    if (tried != EBUSY) {
        return tried;
    }
    Announce();
    return __real_pthread_mutex_lock(mutex);
}

void LockWatch::Watch(pthread_t thread)
{
    ::Watch& watch = TheWatch();
    watch.blocked = false;
    watch.thread = thread;
    // Set last, because the wrapper reads it first: whoever sees true also sees the new thread.
    watch.active = true;
}

void LockWatch::Stop()
{
    TheWatch().active = false;
}

void LockWatch::Poke()
{
    ::Watch& watch = TheWatch();
    {
        // done() may depend on state this mutex does not guard. Taking the lock waits out a waiter
        // caught between checking its condition and falling asleep, which would otherwise miss the
        // notify.
        std::lock_guard<std::mutex> lock(watch.mutex);
    }
    watch.changed.notify_all();
}

bool LockWatch::WaitUntilBlockedOr(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    ::Watch& watch = TheWatch();
    std::unique_lock<std::mutex> lock(watch.mutex);
    return watch.changed.wait_for(lock, limit, [&] { return watch.blocked || done(); });
}

bool LockWatch::Blocked()
{
    return TheWatch().blocked;
}
