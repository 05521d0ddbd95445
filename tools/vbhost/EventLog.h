// SPDX-License-Identifier: MIT
// The events that the plug-in gave the browser, in the order they came.
//
// Add is called from notify_event, on whatever thread the plug-in uses
// (its dispatch thread, mostly), so it only appends under the lock and
// wakes the browser's thread; it never calls back into the plug-in. The
// browser's thread reads the events by index.
#ifndef TOOLS_VBHOST_EVENTLOG_H
#define TOOLS_VBHOST_EVENTLOG_H

#include "ovb_backend.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

struct HostEvent {
    const OVB_t* element;
    int type;
    double seconds;       // since the log was made
    bool onBrowserThread; // delivered inside a browser call
};

class EventLog {
public:
    typedef std::chrono::steady_clock Clock;

    EventLog();

    void Add(const OVB_t* element, int type);
    size_t Size() const;
    HostEvent At(size_t index) const;
    // Returns when there are more than `known` events or at the deadline.
    void WaitForMore(size_t known, Clock::time_point deadline) const;
    double Seconds() const;
    Clock::time_point Start() const
    {
        return m_Start;
    }

    static const char* TypeName(int type);
    // The script's spelling of a type ("seek-complete"), -1 when unknown.
    static int TypeFromWord(const char* word);

private:
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Added;
    std::vector<HostEvent> m_Events;
    Clock::time_point m_Start;
    std::thread::id m_BrowserThread;
};

#endif
