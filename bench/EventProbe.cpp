#include "EventProbe.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

const useconds_t POLL_US = 100;

std::atomic<long long> g_deliveries(0);
std::atomic<long long> g_lastDeliveryNs(0);
std::atomic<pthread_t> g_lastThread(0);
std::atomic<pid_t> g_lastThreadId(0);
std::atomic<bool> g_hold(false);
std::atomic<bool> g_holding(false);

} // namespace

int EventProbe::Notify(OVB_t*, OVB_Event)
{
    g_lastDeliveryNs = NowNs();
    g_lastThread = pthread_self();
    g_lastThreadId = static_cast<pid_t>(syscall(SYS_gettid));
    g_deliveries.fetch_add(1);
    while (g_hold) {
        g_holding = true;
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

long long EventProbe::LastDeliveryNs()
{
    return g_lastDeliveryNs;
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
