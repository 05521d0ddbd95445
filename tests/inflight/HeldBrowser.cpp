// SPDX-License-Identifier: MIT
#include "HeldBrowser.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// Keeps one process-wide record of the events the plug-in sends and can park one delivery inside
// Notify. Record starts a round and hands out the callback table, Arm picks the element, Notify
// parks the first matching delivery from another thread, and Release lets it go. The mutex guards
// the plain fields; returned is atomic because it is also read without the lock. One condition
// variable serves both the test's waits and the parked delivery.
struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::thread::id browser;
    OVB_t* armed = nullptr;
    bool held = false;
    bool released = false;
    std::atomic<bool> returned { false };
    int step = 0;
    std::vector<HeardEvent> events;
};

// Never destroyed: the dispatch thread may still deliver during exit.
State& TheState()
{
    static State* const state = new State;
    return *state;
}

} // namespace

// Must not run while a delivery is parked: it clears released, and a Notify that has not yet woken
// would go on waiting.
BrowserVideoFuncs HeldBrowser::Record()
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.browser = std::this_thread::get_id();
    state.armed = nullptr;
    state.held = false;
    state.released = false;
    state.returned = false;
    state.step = 0;
    state.events.clear();
    return BrowserVideoFuncs { static_cast<int>(sizeof(BrowserVideoFuncs)), OVB_INTERFACE_VERSION,
        &HeldBrowser::Notify };
}

void HeldBrowser::Arm(OVB_t* element)
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.armed = element;
}

bool HeldBrowser::WaitUntilHeld(std::chrono::milliseconds limit)
{
    State& state = TheState();
    std::unique_lock<std::mutex> lock(state.mutex);
    return state.changed.wait_for(lock, limit, [&state] { return state.held; });
}

// released stays true until the next Record, so repeated calls are harmless, and a delivery that
// arrives after a Release passes without waiting.
void HeldBrowser::Release()
{
    State& state = TheState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.released = true;
    }
    state.changed.notify_all();
}

bool HeldBrowser::HeldDeliveryReturned()
{
    return TheState().returned;
}

// The first call after Record returns 1. Events recorded before it carry step 0, later ones at
// least 1, so m_Step >= the returned number means "after this call".
int HeldBrowser::MarkStep()
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return ++state.step;
}

bool HeldBrowser::WaitForEventSince(const OVB_t* element, int step, std::chrono::milliseconds limit)
{
    State& state = TheState();
    std::unique_lock<std::mutex> lock(state.mutex);
    return state.changed.wait_for(lock, limit, [&] {
        for (const HeardEvent& event : state.events) {
            if (event.m_Element == element && event.m_Step >= step) {
                return true;
            }
        }
        return false;
    });
}

std::vector<HeardEvent> HeldBrowser::Events()
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.events;
}

int HeldBrowser::Notify(OVB_t* element, OVB_Event event)
{
    State& state = TheState();
    std::unique_lock<std::mutex> lock(state.mutex);
    const bool onBrowserThread = std::this_thread::get_id() == state.browser;
    state.events.push_back(HeardEvent { element, event.type, onBrowserThread, state.step });
    state.changed.notify_all();
    // held is reset only by Record, so at most one delivery is parked per round; later events for
    // the armed element are just recorded.
    if (onBrowserThread || element != state.armed || state.held) {
        return 0;
    }
    // The notify_all above is enough for WaitUntilHeld: the mutex stays locked until the wait
    // below, so a woken waiter already finds held true.
    state.held = true;
    state.changed.wait(lock, [&state] { return state.released; });
    // Set before the plug-in's code after this call runs, so a browser call
    // that had to wait for this delivery sees it set.
    state.returned = true;
    return 0;
}
