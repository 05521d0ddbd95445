// SPDX-License-Identifier: MIT
// A double that any thread may read and write at once, each read seeing
// one whole value that was written.
//
// Not std::atomic<double>: on 32-bit MIPS (and any target without 8-byte
// atomic instructions) the compiler turns its loads and stores into calls
// of __atomic_load_8 and __atomic_store_8, which only libatomic defines;
// the plug-in would then need a library beyond the C and C++ runtimes and
// fail to load on a box whose browser does not happen to bring it. A
// Mutex of its own costs one uncontended lock per access.
//
// Its lock is a leaf: held only for the copy of the value, never while
// taking another lock or calling out, so it has no place in any lock
// order.
#ifndef SUPPORT_ATOMICDOUBLE_H
#define SUPPORT_ATOMICDOUBLE_H

#include "support/Mutex.h"
#include "support/MutexLocker.h"

class AtomicDouble {
public:
    explicit AtomicDouble(double value)
        : m_Value(value)
    {
    }

    AtomicDouble(const AtomicDouble&) = delete;
    AtomicDouble& operator=(const AtomicDouble&) = delete;

    AtomicDouble& operator=(double value)
    {
        MutexLocker lock(&m_Mutex);
        m_Value = value;
        return *this;
    }

    operator double() const
    {
        MutexLocker lock(&m_Mutex);
        return m_Value;
    }

private:
    mutable Mutex m_Mutex;
    double m_Value;
};

#endif
