/*
 * Makes non-throwing allocations fail on demand while a FailingAllocations object lives. The
 * constructor arms a process-wide counter, the replaced operator new asks RefuseNext before it
 * allocates, and the destructor disarms it, so two such objects must not overlap.
 */
#include "FailingAllocations.h"

#include <atomic>
#include <new>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VB_NOTHROW_NEW_IS_THE_RUNTIMES 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VB_NOTHROW_NEW_IS_THE_RUNTIMES 1
#endif

namespace {

// How many allocations are still to fail: 0 none, EVERY_ONE all.
std::atomic<int> g_failures_left(0);
std::atomic<int> g_refused(0);

} // namespace

FailingAllocations::FailingAllocations(int count)
{
    // Cleared before arming, so that another thread's refusal is not wiped out.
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
#ifdef VB_NOTHROW_NEW_IS_THE_RUNTIMES
    return false;
#else
    return true;
#endif
}

bool FailingAllocations::RefuseNext()
{
    int left = g_failures_left;
    for (;;) {
        if (left == 0) {
            return false;
        }
        // A failed exchange reloads left and the loop decides again. With a count of 1, the first
        // caller takes it to 0 and the next one allocates.
        if (left == EVERY_ONE || g_failures_left.compare_exchange_weak(left, left - 1)) {
            ++g_refused;
            return true;
        }
    }
}

#ifndef VB_NOTHROW_NEW_IS_THE_RUNTIMES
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
