// SPDX-License-Identifier: MIT
#include "RecordingBrowser.h"

#include <condition_variable>
#include <mutex>

namespace {

// The mutex guards events; arrived is signalled after each append, for WaitForEvents.
struct Recording {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<BrowserEvent> events;
};

// Never destroyed: a dispatch thread may still deliver during exit.
Recording& TheRecording()
{
    static Recording* const recording = new Recording;
    return *recording;
}

// Takes no lock itself: WaitForEvents calls it with the mutex held, and locking again would
// deadlock.
std::size_t CountFor(const std::vector<BrowserEvent>& events, const OVB_t* element)
{
    std::size_t count = 0;
    for (const BrowserEvent& event : events) {
        count += event.element == element ? 1 : 0;
    }
    return count;
}

} // namespace

BrowserVideoFuncs RecordingBrowser::Record(int version)
{
    BrowserVideoFuncs record;
    record.size = sizeof(BrowserVideoFuncs);
    record.version = version;
    record.notify_event = &RecordingBrowser::Notify;
    return record;
}

void RecordingBrowser::Clear()
{
    Recording& recording = TheRecording();
    std::lock_guard<std::mutex> lock(recording.mutex);
    // Waiters are not woken. A wait in progress counts from zero again at its next check.
    recording.events.clear();
}

std::vector<BrowserEvent> RecordingBrowser::Events()
{
    Recording& recording = TheRecording();
    std::lock_guard<std::mutex> lock(recording.mutex);
    // The copy is made before the lock is released, so the caller gets a consistent snapshot that
    // later events do not change.
    return recording.events;
}

std::vector<BrowserEvent> RecordingBrowser::EventsFor(const OVB_t* element)
{
    std::vector<BrowserEvent> events;
    // Filters a snapshot, so events keep arriving unhindered and stay in their order of arrival.
    for (const BrowserEvent& event : Events()) {
        if (event.element == element) {
            events.push_back(event);
        }
    }
    return events;
}

std::vector<int> RecordingBrowser::TypesFor(const OVB_t* element)
{
    std::vector<int> types;
    for (const BrowserEvent& event : EventsFor(element)) {
        types.push_back(event.type);
    }
    return types;
}

bool RecordingBrowser::WaitForEvents(const OVB_t* element, std::size_t count, std::chrono::milliseconds limit)
{
    Recording& recording = TheRecording();
    std::unique_lock<std::mutex> lock(recording.mutex);
    // The condition is checked before the first sleep and after each wake-up. Events that came
    // earlier count, and a spurious wake-up does no harm.
    return recording.arrived.wait_for(lock, limit,
        [&recording, element, count] { return CountFor(recording.events, element) >= count; });
}

int RecordingBrowser::Notify(OVB_t* element, OVB_Event event)
{
    // Captured on the delivering thread, before waiting for the lock, so the instance flag shows
    // the handle as it was on delivery. A null element is recorded with the flag false.
    const BrowserEvent recorded { element, event.type, event.param, std::this_thread::get_id(),
        element != nullptr && element->plugin_instance != nullptr };
    Recording& recording = TheRecording();
    std::lock_guard<std::mutex> lock(recording.mutex);
    recording.events.push_back(recorded);
    // Wakes all waiters, since each may be waiting for another element or count.
    recording.arrived.notify_all();
    return 0;
}
