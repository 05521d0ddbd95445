// SPDX-License-Identifier: MIT
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialized, so allocations made by other files' static constructors are already
// counted correctly.
std::atomic<long long> g_total(0);
thread_local long long t_onThisThread = 0;

void* Allocate(std::size_t size) noexcept
{
    // Relaxed order is enough: the counter guards no other data. Counting comes before malloc, so
    // a request that malloc refuses counts too.
    g_total.fetch_add(1, std::memory_order_relaxed);
    ++t_onThisThread;
    // malloc(0) may return null, which callers would take for a failure; operator new must give a
    // real pointer even for size 0.
    return std::malloc(size != 0 ? size : 1);
}

void* AllocateOrThrow(std::size_t size)
{
    void* memory = Allocate(size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

} // namespace

long long AllocationCounter::OnThisThread()
{
    // Never reset, so callers compare two readings taken on the same thread.
    return t_onThisThread;
}

long long AllocationCounter::Total()
{
    return g_total.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* memory) noexcept
{
    // Matches the malloc in Allocate; a null pointer is ignored by free.
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

// Called by the language when a constructor throws inside a nothrow new expression.
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
