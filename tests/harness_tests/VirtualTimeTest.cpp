// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "VirtualTime.h"
#include "support/SystemTime.h"

namespace {

// Checks that a VirtualTime object takes over SystemTime's clock and sleeps while it lives: a
// sleep moves the clock instead of waiting, due actions and sleep hooks run along the way, and
// destruction gives the real clock back. This helper reads the clock through SystemTime, in whole
// milliseconds with the remainder cut off.
long long MonotonicMs()
{
    struct timespec now;
    SystemTime::ReadMonotonicClock(&now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

TEST(VirtualTimeTest, SleepsMoveTheClockAndAreCounted)
{
    VirtualTime time(2000);
    EXPECT_EQ(2000, MonotonicMs());
    SystemTime::Sleep(100000);
    SystemTime::Sleep(100000);
    SystemTime::Sleep(50000);
    // 2000 ms at the start plus sleeps of 100, 100 and 50 ms.
    EXPECT_EQ(2250, MonotonicMs());
    EXPECT_EQ(2250000, time.NowUs());
    EXPECT_EQ(3, time.SleepCount());
    EXPECT_EQ(2, time.SleepCount(100000));
    EXPECT_EQ(0, time.SleepCount(1000));
    EXPECT_EQ(250000, time.SleptUs());
    time.Advance(750);
    EXPECT_EQ(3000, time.NowMs());
    EXPECT_EQ(250000, time.SleptUs()) << "Advance is no sleep";
}

TEST(VirtualTimeTest, ThreeSecondsOfPollsTakeNoRealSeconds)
{
    VirtualTime time;
    const auto start = std::chrono::steady_clock::now();
    for (int poll = 0; poll < 30; ++poll) {
        SystemTime::Sleep(100000);
    }
    EXPECT_EQ(3000000, time.SleptUs());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(VirtualTimeTest, ActionsRunOnceWhenTheirTimeComes)
{
    VirtualTime time(0);
    std::vector<int> ran;
    time.After(300, [&] { ran.push_back(300); });
    time.At(150, [&] { ran.push_back(150); });
    time.At(150, [&] { ran.push_back(151); });
    SystemTime::Sleep(100000);
    // At 100 ms nothing is due. The next sleep reaches 200, past 150, and the two actions set for
    // 150 run in the order they were added.
    EXPECT_TRUE(ran.empty());
    SystemTime::Sleep(100000);
    EXPECT_EQ((std::vector<int> { 150, 151 }), ran);
    // This brings the clock to exactly 300, but the list is checked only after one more sleep, so
    // the test leaves open which of the two runs the action.
    time.Advance(100);
    SystemTime::Sleep(100000);
    EXPECT_EQ((std::vector<int> { 150, 151, 300 }), ran);
}

TEST(VirtualTimeTest, SleepHooksRunOnTheSleepingThread)
{
    VirtualTime time;
    std::vector<useconds_t> asked;
    std::thread::id hookThread;
    time.OnSleep([&](useconds_t microseconds) {
        asked.push_back(microseconds);
        hookThread = std::this_thread::get_id();
    });
    std::thread sleeper([] { SystemTime::Sleep(50000); });
    const std::thread::id sleeperId = sleeper.get_id();
    // Joining first makes the hook's writes to asked and hookThread complete and visible here
    // without a lock.
    sleeper.join();
    EXPECT_EQ(std::vector<useconds_t> { 50000 }, asked);
    EXPECT_EQ(sleeperId, hookThread);
}

TEST(VirtualTimeTest, DestructionBringsBackTheRealClock)
{
    struct timespec real;
    clock_gettime(CLOCK_MONOTONIC, &real);
    {
        VirtualTime time(5);
        EXPECT_EQ(5, MonotonicMs());
    }
    // A clock that was still virtual would answer 5.
    EXPECT_GE(MonotonicMs(), static_cast<long long>(real.tv_sec) * 1000 + real.tv_nsec / 1000000);
}

} // namespace
