// SPDX-License-Identifier: MIT
#include "EventProbe.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

// Numbers and timestamps each event on the thread that delivers it, and lets another thread wait
// for that thread, hold it and borrow it. The two sides share only the atomics below. Notify
// announces a delivery through g_deliveries, Hold keeps Notify in its loop, and RunOnHeldThread
// passes one piece of work through g_work.
const useconds_t POLL_US = 100;
const long long KEPT_TIMES = 1024;

std::atomic<long long> g_deliveries(0);
std::atomic<long long> g_deliveryNs[KEPT_TIMES];
std::atomic<pthread_t> g_lastThread(0);
std::atomic<pid_t> g_lastThreadId(0);
std::atomic<bool> g_hold(false);
std::atomic<bool> g_holding(false);
std::atomic<void (*)(void*)> g_work(nullptr);
std::atomic<void*> g_workContext(nullptr);

void RunHandedWork()
{
    void (*work)(void*) = g_work;
    if (work != nullptr) {
        work(g_workContext);
        // Cleared only after the work has returned: RunOnHeldThread waits for this null, so its
        // caller then finds the results written.
        g_work = nullptr;
    }
}

} // namespace

int EventProbe::Notify(OVB_t*, OVB_Event)
{
    const long long delivery = g_deliveries + 1;
    // Slots are reused in a ring: delivery 1025 overwrites the time of delivery 1.
    g_deliveryNs[delivery % KEPT_TIMES] = NowNs();
    // The kernel's id costs a system call: asked only when the thread changes.
    const pthread_t thread = pthread_self();
    if (thread != g_lastThread) {
        g_lastThread = thread;
        g_lastThreadId = static_cast<pid_t>(syscall(SYS_gettid));
    }
    // Stored after the time and the thread, so that a waiter who sees this count reads values
    // already written for it.
    g_deliveries = delivery;
    while (g_hold) {
        g_holding = true;
        RunHandedWork();
        usleep(POLL_US);
    }
    g_holding = false;
    return 0;
}

long long EventProbe::NowNs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long long EventProbe::Deliveries()
{
    return g_deliveries;
}

long long EventProbe::DeliveryNs(long long delivery)
{
    return g_deliveryNs[delivery % KEPT_TIMES];
}

pthread_t EventProbe::LastThread()
{
    return g_lastThread;
}

pid_t EventProbe::LastThreadId()
{
    return g_lastThreadId;
}

void EventProbe::Hold(bool hold)
{
    g_hold = hold;
}

bool EventProbe::IsHolding()
{
    return g_holding;
}

void EventProbe::RunOnHeldThread(void (*work)(void*), void* context)
{
    // The context goes first, because a non-null g_work makes the held thread read both.
    g_workContext = context;
    g_work = work;
    while (g_work != nullptr) {
        usleep(POLL_US);
    }
}

bool EventProbe::WaitForDeliveries(long long count, long long timeoutMs)
{
    const long long deadline = NowNs() + timeoutMs * 1000000LL;
    while (g_deliveries < count) {
        if (NowNs() > deadline) {
            return false;
        }
        usleep(POLL_US);
    }
    return true;
}
