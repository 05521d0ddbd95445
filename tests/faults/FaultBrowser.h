// SPDX-License-Identifier: MIT
// A browser with two element slots for the fault tests, started with
// VideoInitialize on the fake player and an EventAudit as its notify
// function. The player follows every transition that the library accepts
// (play to playing, pause to paused, resume to playing, stop to stopped).
//
//   VirtualTime time;
//   FaultBrowser browser;
//   browser.New(0);
//   browser.Table().play(browser.Element(0));
//   FakePlayer::Get().SetResult("vornstbapi_setVolume", 1001);
//   EXPECT_EQ(-1, browser.Table().set_volume(browser.Element(0), 0.5));
//
// Destruction clears every injected result, destroys what is left and
// shuts the backend down, so that the next test starts without a
// controller or a dispatch thread.
#ifndef TESTS_FAULTS_FAULTBROWSER_H
#define TESTS_FAULTS_FAULTBROWSER_H

#include <cstddef>

#include "EventAudit.h"
#include "ovb_backend.h"

class FaultBrowser {
public:
    static const int SLOTS = 2;

    // initialize: false leaves VideoInitialize to the test; the table is
    // still filled, with a browser record of another version.
    explicit FaultBrowser(bool initialize = true);
    ~FaultBrowser();

    FaultBrowser(const FaultBrowser&) = delete;
    FaultBrowser& operator=(const FaultBrowser&) = delete;

    int Initialize();
    const VideoBackendFuncs& Table() const;
    OVB_t* Element(int slot);
    EventAudit& Audit();

    int New(int slot);
    int Destroy(int slot);
    // New, then play: the element owns the player, which is playing.
    void NewOwner(int slot);
    // Waits, for a few seconds of real time at most, until the element has
    // heard `count` events of the type; returns at once when it has.
    bool WaitForEvents(int slot, int type, size_t count);

private:
    EventAudit m_Audit;
    BrowserVideoFuncs m_BrowserFuncs;
    VideoBackendFuncs m_Table;
    OVB_t m_Elements[SLOTS];
};

#endif
