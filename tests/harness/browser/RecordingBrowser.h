// SPDX-License-Identifier: MIT
// The browser as the plug-in sees it: a BrowserVideoFuncs record whose
// notify function records every event it is given, with the thread it
// arrived on and whether the element's handle held its instance yet.
//
//   BrowserVideoFuncs browser = RecordingBrowser::Record();
//   VideoInitialize(&browser, &table);
//   ... table.new_instance(&element, ...) ...
//   EXPECT_EQ(std::vector<int>({ OVB_EVENT_VIDEO_RESIZE }), RecordingBrowser::TypesFor(&element));
//
// Events may arrive on any thread; every member may be called from any.
#ifndef TESTS_HARNESS_RECORDINGBROWSER_H
#define TESTS_HARNESS_RECORDINGBROWSER_H

#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "ovb_backend.h"

struct BrowserEvent {
    OVB_t* element;
    OVB_EventType type;
    int32_t param;
    std::thread::id thread;
    bool elementHeldInstance;
};

class RecordingBrowser {
public:
    // A record of the given interface version whose notify function records.
    static BrowserVideoFuncs Record(int version = OVB_INTERFACE_VERSION);
    static void Clear();

    static std::vector<BrowserEvent> Events();
    static std::vector<BrowserEvent> EventsFor(const OVB_t* element);
    static std::vector<int> TypesFor(const OVB_t* element);
    // Waits until the element has received count events in all; false when
    // the limit passed first. Returns as soon as they are there.
    static bool WaitForEvents(const OVB_t* element, std::size_t count,
        std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

private:
    static int Notify(OVB_t* element, OVB_Event event);
};

#endif
