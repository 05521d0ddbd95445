// SPDX-License-Identifier: MIT
// Counts the calls of a frequently called function and, at most once per
// interval, writes the time since the first call, the number of calls and
// their average rate to standard error. Takes no lock: each counter belongs
// to one function that runs on one thread.
#ifndef SUPPORT_CALLCOUNTER_H
#define SUPPORT_CALLCOUNTER_H

class CallCounter {
public:
    // The name must outlive the counter; the interval is in milliseconds.
    CallCounter(const char* name, long long interval);

    static long long time();
    void log();

private:
    const char* m_Name;
    long long m_Interval;
    long long m_Calls;
    long long m_LastReport;
    long long m_Start;
};

#endif
