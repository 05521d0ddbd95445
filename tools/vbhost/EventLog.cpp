// SPDX-License-Identifier: MIT
#include "EventLog.h"

#include <cstring>
#include <string>

namespace {

// Collects the plug-in's events with time and thread, and translates event types to and from
// words. Add appends under the mutex and wakes WaitForMore, while readers fetch copies by index,
// so the list can grow meanwhile. The position in this table is the numeric event type, so its
// order must not change.
const char* const TYPE_NAMES[] = { "progress", "stalled", "error", "idle", "duration change", "video resize",
    "decode error", "playback end", "need data", "force pause", "seek complete" };
const int TYPE_COUNT = sizeof(TYPE_NAMES) / sizeof(TYPE_NAMES[0]);

} // namespace

EventLog::EventLog()
    : m_Start(Clock::now())
    , m_BrowserThread(std::this_thread::get_id())
{
}

void EventLog::Add(const OVB_t* element, int type)
{
    // Taken before the lock, so time spent waiting for the mutex is not counted.
    HostEvent event { element, type, Seconds(), std::this_thread::get_id() == m_BrowserThread };
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.push_back(event);
    m_Added.notify_all();
}

size_t EventLog::Size() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Events.size();
}

HostEvent EventLog::At(size_t index) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // An index past the end throws std::out_of_range.
    return m_Events.at(index);
}

void EventLog::WaitForMore(size_t known, Clock::time_point deadline) const
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The predicate returns at once if events arrived before the wait began, and ignores spurious
    // wake-ups.
    m_Added.wait_until(lock, deadline, [&] { return m_Events.size() > known; });
}

double EventLog::Seconds() const
{
    return std::chrono::duration<double>(Clock::now() - m_Start).count();
}

const char* EventLog::TypeName(int type)
{
    return type >= 0 && type < TYPE_COUNT ? TYPE_NAMES[type] : "unknown";
}

int EventLog::TypeFromWord(const char* word)
{
    for (int type = 0; type < TYPE_COUNT; ++type) {
        std::string spelled(TYPE_NAMES[type]);
        for (char& character : spelled)
            character = character == ' ' ? '-' : character;
        if (spelled == word)
            return type;
    }
    return -1;
}
