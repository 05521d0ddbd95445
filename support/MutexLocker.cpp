/*
 * Ties a mutex's lock and unlock to one object's lifetime.
 */
#include "support/MutexLocker.h"

#include "support/Mutex.h"

MutexLocker::MutexLocker(Mutex* mutex)
    : m_Mutex(mutex)
{
    m_Mutex->Lock();
}

MutexLocker::~MutexLocker()
{
    m_Mutex->UnLock();
}
