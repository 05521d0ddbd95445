// SPDX-License-Identifier: MIT
#include "FailingAllocations.h"

#include <atomic>
#include <new>

namespace {

// How many allocations are still to fail: 0 none, EVERY_ONE all.
std::atomic<int> g_failures_left(0);
std::atomic<int> g_refused(0);

} // namespace

FailingAllocations::FailingAllocations(int count)
{
    g_refused = 0;
    g_failures_left = count;
}

FailingAllocations::~FailingAllocations()
{
    g_failures_left = 0;
}

int FailingAllocations::Refused() const
{
    return g_refused;
}

bool FailingAllocations::Available()
{
#ifdef VB_REPLACE_NOTHROW_NEW
    return true;
#else
    return false;
#endif
}

bool FailingAllocations::RefuseNext()
{
    int left = g_failures_left;
    for (;;) {
        if (left == 0) {
            return false;
        }
        if (left == EVERY_ONE || g_failures_left.compare_exchange_weak(left, left - 1)) {
            ++g_refused;
            return true;
        }
    }
}

#ifdef VB_REPLACE_NOTHROW_NEW
// The memory comes from the ordinary operator new, so that the ordinary
// operator delete (and a sanitizer's bookkeeping) matches it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (FailingAllocations::RefuseNext()) {
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
#endif
