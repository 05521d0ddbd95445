// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "support/Mutex.h"
#include "support/MutexLocker.h"

namespace {

// Asks from another thread whether the mutex is free, without blocking:
// Mutex is standard-layout with the POSIX handle as its first member.
bool IsFreeForAnotherThread(Mutex& mutex)
{
    pthread_mutex_t* handle = reinterpret_cast<pthread_mutex_t*>(&mutex);
    bool free = false;
    std::thread probe([handle, &free] {
        free = pthread_mutex_trylock(handle) == 0;
        if (free) {
            pthread_mutex_unlock(handle);
        }
    });
    probe.join();
    return free;
}

TEST(MutexTest, HolderLocksAgainAndOthersWaitForEveryLevel)
{
    Mutex mutex;
    ASSERT_TRUE(IsFreeForAnotherThread(mutex));

    const int levels = 3;
    for (int level = 0; level < levels; ++level) {
        mutex.Lock();
    }
    for (int level = 1; level < levels; ++level) {
        mutex.UnLock();
        EXPECT_FALSE(IsFreeForAnotherThread(mutex)) << "free after " << level << " of " << levels << " unlocks";
    }
    mutex.UnLock();
    EXPECT_TRUE(IsFreeForAnotherThread(mutex));
}

TEST(MutexTest, InnerLockerKeepsTheOuterHold)
{
    Mutex mutex;
    {
        MutexLocker outer(&mutex);
        EXPECT_FALSE(IsFreeForAnotherThread(mutex));
        {
            MutexLocker inner(&mutex);
            EXPECT_FALSE(IsFreeForAnotherThread(mutex));
        }
        EXPECT_FALSE(IsFreeForAnotherThread(mutex));
    }
    EXPECT_TRUE(IsFreeForAnotherThread(mutex));
}

// The waiter only gets the lock once the outermost locker is gone: had the
// inner locker freed it, the waiter would see the outer block still open.
TEST(MutexTest, SecondThreadWaitsForTheOutermostLocker)
{
    Mutex mutex;
    std::atomic<bool> outerOpen(true);
    std::atomic<bool> waiterStarted(false);
    bool sawOuterOpen = true;
    std::thread waiter;
    {
        MutexLocker outer(&mutex);
        {
            MutexLocker inner(&mutex);
            waiter = std::thread([&] {
                waiterStarted = true;
                MutexLocker locker(&mutex);
                sawOuterOpen = outerOpen;
            });
            while (!waiterStarted) {
                std::this_thread::yield();
            }
        }
        // Gives the waiter time to reach Lock and, were the lock free, to pass it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        outerOpen = false;
    }
    waiter.join();
    EXPECT_FALSE(sawOuterOpen);
}

// A failed assertion names the function it failed in.
const char* const NOT_HELD = "Mutex::AssertHeld";

// Holds a mutex on a thread of its own until destroyed.
class OtherHolder {
public:
    explicit OtherHolder(Mutex& mutex)
        : m_Thread([this, &mutex] {
            MutexLocker lock(&mutex);
            m_Holding = true;
            while (!m_Release) {
                std::this_thread::yield();
            }
        })
    {
        while (!m_Holding) {
            std::this_thread::yield();
        }
    }

    ~OtherHolder()
    {
        m_Release = true;
        m_Thread.join();
    }

private:
    std::atomic<bool> m_Holding { false };
    std::atomic<bool> m_Release { false };
    std::thread m_Thread;
};

TEST(MutexDeathTest, AssertHeldStopsADebugBuildUnlessThisThreadHoldsTheMutex)
{
#ifdef NDEBUG
    GTEST_SKIP() << "AssertHeld checks only in debug builds";
#endif
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const struct {
        const char* what;
        std::function<void(Mutex&)> before;
    } notHeld[] = {
        { "never locked", [](Mutex&) {} },
        { "locked and released", [](Mutex& mutex) { MutexLocker lock(&mutex); } },
        { "locked twice, released twice",
            [](Mutex& mutex) {
                mutex.Lock();
                mutex.Lock();
                mutex.UnLock();
                mutex.UnLock();
            } },
    };
    for (const auto& c : notHeld) {
        SCOPED_TRACE(c.what);
        Mutex mutex;
        c.before(mutex);
        EXPECT_DEATH(mutex.AssertHeld(), NOT_HELD);
    }

    Mutex mutex;
    {
        OtherHolder holder(mutex);
        EXPECT_DEATH(mutex.AssertHeld(), NOT_HELD) << "held by another thread";
    }

    MutexLocker outer(&mutex);
    mutex.AssertHeld();
    {
        MutexLocker inner(&mutex);
        mutex.AssertHeld();
    }
    mutex.AssertHeld();
}

} // namespace
