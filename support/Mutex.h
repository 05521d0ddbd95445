// SPDX-License-Identifier: MIT
// A recursive POSIX mutex: the thread that holds it may lock it again, one
// level deeper, and other threads get it once every level is released.
// Every lock of the plug-in is one of these.
//
// In debug builds (NDEBUG not defined) the mutex knows which thread holds
// it, so that code which may run only under a lock can say so with
// AssertHeld and the test suites check it on every such call.
#ifndef SUPPORT_MUTEX_H
#define SUPPORT_MUTEX_H

#include <assert.h>
#include <pthread.h>

#ifndef NDEBUG
#include <atomic>
#endif

class Mutex {
public:
    Mutex();
    ~Mutex();

    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Inline: every adapter operation and every query of the browser locks
    // and unlocks at least once, and a call each way costs as much as the
    // uncontended lock itself.
    void Lock()
    {
        pthread_mutex_lock(&m_Handle);
#ifndef NDEBUG
        m_Owner = pthread_self();
        ++m_Depth;
#endif
    }

    void UnLock()
    {
#ifndef NDEBUG
        --m_Depth;
#endif
        pthread_mutex_unlock(&m_Handle);
    }

    // Stops a debug build when the calling thread does not hold the mutex;
    // compiles to nothing in a release build. A thread that does not hold
    // it sees either no level or another thread's level with that thread
    // as the owner, never itself.
    void AssertHeld() const
    {
        assert(m_Depth > 0 && pthread_equal(m_Owner, pthread_self()));
    }

private:
    pthread_mutex_t m_Handle;
#ifndef NDEBUG
    // Written only by the holder while it holds the mutex, and read by any
    // thread that asks: atomics, so that a wrong AssertHeld fails its check
    // rather than racing. The holder writes m_Owner before it counts its
    // level, so a thread that sees a level also sees who holds it.
    std::atomic<pthread_t> m_Owner;
    std::atomic<int> m_Depth;
#endif
};

#endif
