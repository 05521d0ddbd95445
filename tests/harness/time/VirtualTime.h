// SPDX-License-Identifier: MIT
// Virtual time for the plug-in's sleeps and monotonic clock.
//
// While a VirtualTime lives, SystemTime::Sleep advances a virtual clock by
// the time asked for instead of waiting it, and SystemTime's clock reads
// that virtual clock; destruction restores the real functions. A test makes
// one before the plug-in starts any thread and lets it go after the last
// one has ended. Only one may exist at a time.
//
//   VirtualTime time;
//   time.After(300, [] { FakePlayer::Get().SetState(VORNSTBAPI_STATE_PLAYING); });
//   ... a transition polls, sleeping 100 ms at a time ...
//   EXPECT_EQ(3, time.SleepCount(100000));
//
// Every thread shares the one clock: a sleep of any thread moves it on,
// atomically. A sleep still yields the real CPU for min(asked, limit) real
// microseconds (200 by default), so a thread that polls in a loop does not
// spin; with a limit of 0 it only yields the processor, which costs no real
// time (for fuzzing, where a stop loop of 301 sleeps runs per input).
//
// Timed actions (At, After) run once, on the thread whose sleep or Advance
// first carries the clock to or past their time, in the order of their
// times, without any lock of this class held. Sleep hooks run after every
// sleep on the sleeping thread, also concurrently on several threads.
#ifndef TESTS_HARNESS_VIRTUALTIME_H
#define TESTS_HARNESS_VIRTUALTIME_H

#include <unistd.h>

#include <functional>

class VirtualTime {
public:
    // The clock starts at startMs, well above 0 by default, since the
    // plug-in treats a time of 0 as "never".
    explicit VirtualTime(long long startMs = 1000000, useconds_t realYieldLimitUs = 200);
    ~VirtualTime();

    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    long long NowMs() const;
    long long NowUs() const;
    // Moves the clock on without a sleep, running the actions that fall due.
    void Advance(long long ms);

    // Sleeps since construction: all of them, those asking for exactly
    // the given number of microseconds, and the virtual time they took.
    int SleepCount() const;
    int SleepCount(useconds_t microseconds) const;
    long long SleptUs() const;

    // Runs hook(asked microseconds) after every sleep, until destruction.
    void OnSleep(std::function<void(useconds_t)> hook);
    // Runs action once the clock reaches ms (absolute) or now + ms.
    void At(long long ms, std::function<void()> action);
    void After(long long ms, std::function<void()> action);
};

#endif
