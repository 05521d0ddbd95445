// SPDX-License-Identifier: MIT
#include "DispatchControl.h"

#include <pthread.h>
#include <stdlib.h>

#include <condition_variable>
#include <mutex>

#include "FakePlayer.h"
#include "VirtualTime.h"
#include "stb/VornStbApi.h"

// Makes the adapter's event thread take turns with the thread that calls Drain. The pthread_create
// wrapper substitutes HeldStart, which parks in WaitForTurn before it runs the real routine, and
// the sleep hook set by Install parks the thread there again at each idle sleep. Both sides meet
// in one Control under its mutex: Drain sets go, the parked thread consumes it, and the count of
// waits shows Drain that the thread has come round again. Unregistering the callback or calling
// Uninstall opens the gate, so that the thread can run to its end.
extern "C" int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
    void* argument);
extern "C" int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
    void* argument);

namespace {

// Must equal the idle sleep of the dispatch thread, since the sleep hook recognises it by length
// alone and lets other sleeps pass.
const useconds_t DISPATCH_IDLE_US = 50000;
const char* const REGISTRATION = "vornstbapi_setPlaybackEventCallback";

struct Control {
    std::mutex mutex;
    std::condition_variable changed;
    bool installed = false;
    // The browser's thread lets the dispatch thread go once per Drain.
    bool go = false;
    // The plug-in is stopping the thread: it runs freely until it ends.
    bool stopping = false;
    // Set before the thread is created and cleared after its routine returns, so it also covers a
    // thread that has not reached the gate yet.
    bool alive = false;
    bool waiting = false;
    bool failNextStart = false;
    long long waits = 0;

    // On the dispatch thread, at its start and in each idle sleep.
    void WaitForTurn()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!installed || stopping) {
            return;
        }
        ++waits;
        waiting = true;
        changed.notify_all();
        changed.wait(lock, [this] { return go || stopping || !installed; });
        // Consuming go here makes one Drain worth one round; left set, it would let the thread
        // through its next wait too.
        go = false;
        waiting = false;
    }
};

// Never destroyed: a dispatch thread may still run during exit.
Control& TheControl()
{
    static Control* const control = new Control;
    return *control;
}

// Carries the real routine through the single argument of pthread_create. The wrapper owns the
// block until creation succeeds, then HeldStart frees it.
struct Start {
    void* (*m_Routine)(void*);
    void* m_Argument;
};

void* HeldStart(void* start)
{
    const Start copy = *static_cast<Start*>(start);
    free(start);
    Control& control = TheControl();
    control.WaitForTurn();
    void* result = copy.m_Routine(copy.m_Argument);
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        control.alive = false;
        // Reset so that the next dispatch thread is held again.
        control.stopping = false;
    }
    control.changed.notify_all();
    return result;
}

// The stop of the dispatch thread begins with the unregistration.
void ReleaseForStop()
{
    // A callback still set means this call was a registration, not the beginning of a stop.
    if (FakePlayer::Get().Callback() != nullptr) {
        return;
    }
    Control& control = TheControl();
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        // Stays false when no thread exists; otherwise the next thread started would run unheld.
        control.stopping = control.alive;
    }
    control.changed.notify_all();
}

} // namespace

int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument)
{
    if (start != &VornStbApi::EventProcessingThread) {
        return __real_pthread_create(thread, attributes, start, argument);
    }
    Control& control = TheControl();
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        // Tested only for the dispatch routine, so other threads cannot use up the one failure
        // asked for.
        if (control.failNextStart) {
            control.failNextStart = false;
            return EAGAIN;
        }
    }
    Start* held = static_cast<Start*>(malloc(sizeof(Start)));
    if (held == nullptr) {
        return EAGAIN;
    }
    *held = Start { start, argument };
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        // Set before the creation so that a Drain straight afterwards waits for the new thread to
        // arrive instead of returning at once.
        control.alive = true;
    }
    const int result = __real_pthread_create(thread, attributes, HeldStart, held);
    if (result != 0) {
        // HeldStart never ran, so the block is still owned here. Leaving alive set would make the
        // next Drain wait for a thread that does not exist.
        free(held);
        std::lock_guard<std::mutex> lock(control.mutex);
        control.alive = false;
    }
    return result;
}

void DispatchControl::Install(VirtualTime& time)
{
    Control& control = TheControl();
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        control.installed = true;
        control.go = false;
    }
    time.OnSleep([](useconds_t microseconds) {
        if (microseconds == DISPATCH_IDLE_US) {
            TheControl().WaitForTurn();
        }
    });
    WatchPlayer();
}

void DispatchControl::WatchPlayer()
{
    FakePlayer::Get().OnCall(REGISTRATION, ReleaseForStop);
}

void DispatchControl::Uninstall()
{
    Control& control = TheControl();
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        // Wakes a parked thread as well as a Drain waiting for one; from then on WaitForTurn
        // returns immediately.
        control.installed = false;
    }
    control.changed.notify_all();
}

void DispatchControl::Drain()
{
    Control& control = TheControl();
    std::unique_lock<std::mutex> lock(control.mutex);
    control.changed.wait(lock,
        [&control] { return control.waiting || !control.alive || control.stopping || !control.installed; });
    if (!control.alive || control.stopping || !control.installed) {
        return;
    }
    // Drain compares the count because waiting stays true until the parked thread actually wakes,
    // and testing that would return too early. If waits is 4 here, the thread runs one round,
    // parks again as number 5, and Drain returns.
    const long long waits = control.waits;
    control.go = true;
    control.changed.notify_all();
    control.changed.wait(lock, [&control, waits] { return control.waits > waits || !control.alive; });
}

void DispatchControl::FailNextStart()
{
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    control.failNextStart = true;
}

bool DispatchControl::DispatchThreadAlive()
{
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    return control.alive;
}
