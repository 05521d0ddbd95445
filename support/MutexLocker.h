// SPDX-License-Identifier: MIT
// Holds a Mutex locked from its construction to the end of the enclosing
// block. Only ever a local object.
#ifndef SUPPORT_MUTEXLOCKER_H
#define SUPPORT_MUTEXLOCKER_H

#include "support/Mutex.h"

class MutexLocker {
public:
    explicit MutexLocker(Mutex* mutex)
        : m_Mutex(mutex)
    {
        m_Mutex->Lock();
    }

    ~MutexLocker()
    {
        m_Mutex->UnLock();
    }

    MutexLocker(const MutexLocker&) = delete;
    MutexLocker& operator=(const MutexLocker&) = delete;

private:
    Mutex* const m_Mutex;
};

#endif
