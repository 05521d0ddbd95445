// SPDX-License-Identifier: MIT
#include "support/Mutex.h"

// The POSIX results are not looked at: a recursive mutex with default
// attributes cannot fail to lock or unlock on the thread that holds it.
Mutex::Mutex()
#ifndef NDEBUG
    : m_Owner(pthread_t())
    , m_Depth(0)
#endif
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Handle, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&m_Handle);
}
