#include "FailingAllocation.h"

#include <atomic>
#include <new>

namespace {

std::atomic<bool> failNextAllocation(false);

} // namespace

bool CanFailNothrowAllocation()
{
#ifdef VB_REPLACE_NOTHROW_NEW
    return true;
#else
    return false;
#endif
}

void FailNextNothrowAllocation()
{
    failNextAllocation = true;
}

bool NothrowAllocationFailurePending()
{
    return failNextAllocation;
}

#ifdef VB_REPLACE_NOTHROW_NEW
// The memory comes from the ordinary operator new, so that the ordinary
// operator delete (and a sanitizer's bookkeeping) matches it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (failNextAllocation.exchange(false)) {
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
#endif
