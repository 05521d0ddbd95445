// SPDX-License-Identifier: MIT
#include "support/SystemTime.h"

// Set to function addresses at constant initialisation, so sleeping and clock reads already work
// in constructors of globals elsewhere.
SystemTime::SleepFunction SystemTime::m_Sleep = ::usleep;
SystemTime::ClockFunction SystemTime::m_Clock = ::clock_gettime;

void SystemTime::Sleep(useconds_t microseconds)
{
    m_Sleep(microseconds);
}

void SystemTime::ReadMonotonicClock(struct timespec* now)
{
    m_Clock(CLOCK_MONOTONIC, now);
}

void SystemTime::ReadRealTimeClock(struct timespec* now)
{
    m_Clock(CLOCK_REALTIME, now);
}

// The one clock function serves both readers and can tell them apart only by its clockid_t. The
// pointers are plain statics without a lock, so no other thread may use them meanwhile.
void SystemTime::Replace(SleepFunction sleep, ClockFunction clock)
{
    m_Sleep = sleep;
    m_Clock = clock;
}

void SystemTime::Restore()
{
    m_Sleep = ::usleep;
    m_Clock = ::clock_gettime;
}
