// SPDX-License-Identifier: MIT
// The browser's end of event delivery, checking what a browser relies on:
// no event reaches an element that is gone, and only the element that owns
// the player hears from it.
//
// The driver tells the audit what it is about to do to an element and what
// it did (created, played, destroyed); Notify, the browser's notify_event,
// checks each event against that, on whichever thread the plug-in calls it
// (the browser's own or the adapter's dispatch thread). The rules:
//   - an element under construction hears exactly one "video resize", on
//     the browser's thread, before g_new returns;
//   - an element whose g_destroy has returned hears nothing;
//   - an element that does not own the player hears the "seek complete"
//     of its own g_set_position, on the browser's thread, before the call
//     returns;
//   - every other event goes to the owner of the player. While an element
//     is being played, the previous owner may still hear events until the
//     plug-in takes the player from it; once the new owner has heard one,
//     an event to the previous owner means that two elements owned the
//     player at once.
//
//   EventAudit audit;                 // the creating thread is the browser's
//   BrowserVideoFuncs funcs = { sizeof funcs, 0x0103, EventAudit::Notify };
//   audit.Creating(&handle, 1); table.new_instance(&handle, ...); audit.Created(&handle);
//   EXPECT_TRUE(audit.Violations().empty());
//
// One audit at a time receives the events. Every member may be called from
// any thread; one mutex guards the records and is never held while calling
// into the plug-in.
#ifndef TESTS_HARNESS_EVENTAUDIT_H
#define TESTS_HARNESS_EVENTAUDIT_H

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ovb_backend.h"

class EventAudit {
public:
    EventAudit();
    ~EventAudit();

    EventAudit(const EventAudit&) = delete;
    EventAudit& operator=(const EventAudit&) = delete;

    // The browser's notify_event: checks the event against the current audit.
    static int Notify(OVB_t* element, OVB_Event event);
    // The same, at another address: a browser that changes its record.
    static int NotifyOther(OVB_t* element, OVB_Event event);

    // What the browser does to its elements, before and after each call.
    void Creating(OVB_t* element, int number);
    void Created(OVB_t* element, bool succeeded);
    void Playing(OVB_t* element);
    void Played(OVB_t* element, bool ownsPlayer);
    // A seek of an element, which its stub completes at once.
    void Seeking(OVB_t* element);
    void Sought();
    void Destroying(OVB_t* element);
    void Destroyed(OVB_t* element);
    // The owner, if any, gives the player up (VideoShutdown).
    void OwnerReleased();
    // Whether the browser's record has a notify function: without one an
    // element being made hears no "video resize".
    void Notifying(bool notifying);

    std::vector<std::string> Violations() const;
    // The types of the events the element heard, in order.
    std::vector<int> EventsFor(OVB_t* element) const;
    long long Events() const;
    long long EventsOffBrowserThread() const;

private:
    enum Stage { STAGE_CREATING, STAGE_LIVE, STAGE_DESTROYING, STAGE_GONE };

    struct Element {
        int m_Number;
        Stage m_Stage;
        int m_ResizesWhileCreating;
        std::vector<int> m_Heard;
    };

    void Check(OVB_t* handle, OVB_EventType type);
    void CheckOwnership(const Element& element, OVB_t* handle, OVB_EventType type);
    void Violation(const std::string& text);
    std::string Describe(const Element& element, OVB_EventType type) const;

    mutable std::mutex m_Mutex;
    const std::thread::id m_BrowserThread;
    std::map<OVB_t*, Element> m_Elements;
    OVB_t* m_Owner;
    OVB_t* m_Incoming;
    OVB_t* m_Seeking;
    bool m_IncomingHeard;
    bool m_Notifying;
    std::vector<std::string> m_Violations;
    long long m_ViolationCount;
    long long m_Events;
    long long m_EventsOffBrowserThread;
};

#endif
