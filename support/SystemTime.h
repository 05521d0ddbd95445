// SPDX-License-Identifier: MIT
// The plug-in's only door to sleeping and to the monotonic clock.
//
// Production code sleeps with usleep and reads CLOCK_MONOTONIC (and, for
// the log's wall-clock times, CLOCK_REALTIME) with clock_gettime. Tests replace both functions so that a three-second
// wait runs in virtual time; they do so before any thread of the plug-in starts.
#ifndef SUPPORT_SYSTEMTIME_H
#define SUPPORT_SYSTEMTIME_H

#include <time.h>
#include <unistd.h>

class SystemTime {
public:
    using SleepFunction = int (*)(useconds_t microseconds);
    using ClockFunction = int (*)(clockid_t clock, struct timespec* now);

    static void Sleep(useconds_t microseconds);
    static void ReadMonotonicClock(struct timespec* now);
    static void ReadRealTimeClock(struct timespec* now);

    static void Replace(SleepFunction sleep, ClockFunction clock);
    static void Restore();

private:
    static SleepFunction m_Sleep;
    static ClockFunction m_Clock;
};

#endif
