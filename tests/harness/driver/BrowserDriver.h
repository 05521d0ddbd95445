// SPDX-License-Identifier: MIT
// The browser, as far as the hardening tests need it: a few element slots
// driven through the backend table, on the thread that makes the driver
// (the browser's thread), with an EventAudit told about every step.
//
// Construction calls VideoInitialize; Finish destroys every element and
// calls VideoShutdown, as a browser does before it unloads the plug-in. Each
// command's result is checked where the browser can rely on it: -1 for an
// element whose handle holds no instance, 0 from g_new, g_destroy,
// g_get_position and g_get_duration of a live element, 0 or -1 otherwise.
//
//   EventAudit audit;
//   BrowserDriver driver(audit, 3);
//   driver.Perform(decoder.Command(driver.Slots()));
//   driver.Finish();
//   EXPECT_TRUE(driver.Failures().empty());
//
// A slot's handle is never reused: a new element gets a new OVB_t and the
// old one is kept until the driver goes, so an event for a destroyed
// element cannot be mistaken for one for its successor.
#ifndef TESTS_HARNESS_BROWSERDRIVER_H
#define TESTS_HARNESS_BROWSERDRIVER_H

#include <memory>
#include <string>
#include <vector>

#include "CommandDecoder.h"
#include "EventAudit.h"
#include "ovb_backend.h"

class BrowserDriver {
public:
    BrowserDriver(EventAudit& audit, int slots);
    ~BrowserDriver();

    BrowserDriver(const BrowserDriver&) = delete;
    BrowserDriver& operator=(const BrowserDriver&) = delete;

    int Slots() const;
    void Perform(const BrowserCommand& command);
    // VideoInitialize with another browser record: another notify
    // function, none, another version or size.
    void Initialize(const BrowserVideoFuncs& record);
    void Finish();

    // Whether the command may create or destroy the playback controller,
    // and with it the adapter's registration with the player library.
    bool MayCreateOrDestroyController(const BrowserCommand& command) const;

    int LiveElements() const;
    // How often the last element went away: each time the plug-in writes
    // its banner of the controller's destruction.
    int TimesLastElementWent() const;
    long long Operations() const;
    long long Operations(BrowserCommand::Operation operation) const;
    std::vector<std::string> Failures() const;

private:
    struct Slot {
        OVB_t* m_Handle;
        bool m_Live;
    };

    void New(const BrowserCommand& command, Slot& slot);
    void Destroy(const BrowserCommand& command, Slot& slot);
    void Play(const BrowserCommand& command, Slot& slot);
    void Initialize();
    void Shutdown();
    void Forward(const BrowserCommand& command, Slot& slot);
    bool RefusedWithoutInstance(const BrowserCommand& command, const Slot& slot);
    int Call(const BrowserCommand& command, OVB_t* handle, double& output);
    void Expect(bool holds, const BrowserCommand& command, int result);
    void Count(BrowserCommand::Operation operation);

    EventAudit& m_Audit;
    BrowserVideoFuncs m_BrowserFuncs;
    VideoBackendFuncs m_Table;
    std::vector<std::unique_ptr<OVB_t>> m_Handles;
    std::vector<Slot> m_Slots;
    int m_LiveElements;
    int m_ElementsMade;
    int m_TimesLastElementWent;
    bool m_ControllerExists;
    bool m_Finished;
    std::vector<long long> m_Operations;
    std::vector<std::string> m_Failures;
    long long m_FailureCount;
};

#endif
