// SPDX-License-Identifier: MIT
// What a run of the plug-in under load must show once the browser has
// destroyed every element and shut the backend down:
//   - every command gave a result the browser can rely on (BrowserDriver);
//   - no event reached an element that was gone, and one element at most
//     owned the player at any time (EventAudit, and the registrations in
//     the log);
//   - every element was counted off: the controller's destruction banner
//     came each time the last element went, and the adapter no longer has
//     a callback registered with the player library;
//   - every report that the library made to the plug-in either reached the
//     playback controller or was logged as refused by the full queue.
#ifndef TESTS_HARNESS_RUNVERDICT_H
#define TESTS_HARNESS_RUNVERDICT_H

#include <string>
#include <vector>

#include "BrowserDriver.h"
#include "EventAudit.h"
#include "LogTally.h"

class RunVerdict {
public:
    // reportsToPlugin: the reports that reached the adapter's callback.
    RunVerdict(const BrowserDriver& driver, const EventAudit& audit, const LogTally& tally, long long reportsToPlugin);

    bool Passed() const;
    const std::vector<std::string>& Failures() const;
    // The failures, one per line.
    std::string Text() const;

private:
    void Add(const std::vector<std::string>& failures);
    void Expect(bool holds, const std::string& failure);

    std::vector<std::string> m_Failures;
};

#endif
