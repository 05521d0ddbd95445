// SPDX-License-Identifier: MIT
// A browser whose notify_event can be held: the first event that reaches
// the armed element on a thread other than the browser's (the adapter's
// dispatch thread) stays inside notify_event until the test releases it.
// Every event is recorded with the moment it came, counted in the steps
// the test marks, so a test can tell whether an event came after a call
// returned.
//
//   HeldBrowser::Arm(&element);
//   ... a report makes the plug-in deliver an event to the element ...
//   ASSERT_TRUE(HeldBrowser::WaitUntilHeld(limit));
//   HeldBrowser::Release();
#ifndef TESTS_INFLIGHT_HELDBROWSER_H
#define TESTS_INFLIGHT_HELDBROWSER_H

#include <chrono>
#include <thread>
#include <vector>

#include "ovb_backend.h"

struct HeardEvent {
    OVB_t* m_Element;
    int m_Type;
    bool m_OnBrowserThread;
    // The step marked last before the event came (MarkStep).
    int m_Step;
};

class HeldBrowser {
public:
    // The calling thread is the browser's from now on; forgets everything.
    static BrowserVideoFuncs Record();
    static void Arm(OVB_t* element);
    static bool WaitUntilHeld(std::chrono::milliseconds limit);
    static void Release();
    // Whether the held delivery has come out of notify_event again.
    static bool HeldDeliveryReturned();
    static int MarkStep();
    // Waits until the element has heard an event since the step; false when
    // the limit passed first.
    static bool WaitForEventSince(const OVB_t* element, int step, std::chrono::milliseconds limit);
    static std::vector<HeardEvent> Events();

private:
    static int Notify(OVB_t* element, OVB_Event event);
};

#endif
