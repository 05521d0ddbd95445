// SPDX-License-Identifier: MIT
// A copy of a value that a mutex guards, taken under that mutex: the
// counters the harness's threads keep, read by the thread that reports.
#ifndef TESTS_HARNESS_LOCKEDREAD_H
#define TESTS_HARNESS_LOCKEDREAD_H

#include <mutex>

template <typename Value>
Value LockedRead(std::mutex& mutex, const Value& value)
{
    std::lock_guard<std::mutex> lock(mutex);
    return value;
}

#endif
