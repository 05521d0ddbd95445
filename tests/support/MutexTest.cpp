#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/Mutex.h"
#include "support/MutexLocker.h"

namespace {

// Asks from another thread whether the mutex is free, without blocking:
// Mutex is standard-layout with the POSIX handle as its only member.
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

} // namespace
