// SPDX-License-Identifier: MIT
#include "support/CallCounter.h"

#include "support/Log.h"
#include "support/SystemTime.h"

CallCounter::CallCounter(const char* name, long long interval)
    : m_Name(name)
    , m_Interval(interval)
    , m_Calls(0)
    , m_LastReport(0)
    , m_Start(0)
{
}

long long CallCounter::time()
{
    struct timespec now;
    SystemTime::ReadMonotonicClock(&now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Totals are never reset: each line reports the whole time since the first
// call, not the last interval.
void CallCounter::log()
{
    ++m_Calls;
    const long long now = time();
    if (m_Start == 0) {
        m_LastReport = now;
        m_Start = now;
    }
    if (now < m_LastReport + m_Interval) {
        return;
    }
    const long long elapsed = now - m_Start;
    Log::Bare("[CC] %s: %lld sec, %lld calls, %lld calls per sec\n", m_Name, elapsed / 1000, m_Calls,
        m_Calls * 1000 / elapsed);
    m_LastReport = now;
}
