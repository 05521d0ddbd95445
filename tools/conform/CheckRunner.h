// SPDX-License-Identifier: MIT
// Runs the planned checks in order, in the process that holds the library
// (see IsolatedRun), and tells the watching program through a RunChannel
// when each begins and what it came to.
//
// Between checks the runner takes back a reaction left in the callback,
// registers again if a check unregistered, and brings the player back to
// stopped. A player that does not get back to stopped fails the check
// after which it stayed elsewhere; then, or when a thread stayed stuck in
// the library, every later check is skipped with the reason.
//
// Threads: the checks run on the calling thread; the library's threads
// only reach the ReportLog.
#ifndef TOOLS_CONFORM_CHECKRUNNER_H
#define TOOLS_CONFORM_CHECKRUNNER_H

#include "CheckList.h"
#include "CheckResult.h"
#include "RunChannel.h"

#include <string>
#include <vector>

// A check in the plan: which one, for which clip, under which name, and
// whether its line is shown (--only).
struct PlannedCheck {
    const Check* check;
    std::size_t clip;
    std::string name;
    bool shown;
};

class CheckRunner {
public:
    CheckRunner(PlayerLibrary& library, ReportLog& log, const MediaCatalog& media, RunChannel& channel);
    CheckRunner(const CheckRunner&) = delete;
    CheckRunner& operator=(const CheckRunner&) = delete;

    // The checks whose names (or names with @N) are in `only`, all of them
    // when it is empty, for `clips` clips (one at least); the set-up is
    // always planned, shown when asked for.
    static std::vector<PlannedCheck> Plan(const std::vector<Check>& checks, const std::vector<std::string>& only,
        std::size_t clips);
    // The names the checks run under, for --only and --list.
    static std::vector<std::string> Names(const std::vector<Check>& checks, std::size_t clips);
    // A line on standard error when the library crashes this process,
    // naming the check under way.
    static void ReportCrashes();

    void Run(const std::vector<PlannedCheck>& plan);

    // "N passed, M failed", with ", K skipped" when any were.
    static std::string Summary(const std::vector<CheckResult>& results);
    // A check's output line: its name, the verdict and the text.
    static std::string Line(const CheckResult& result);
    // Whether the set-up check is the one planned.
    static bool IsSetup(const PlannedCheck& planned);

private:
    CheckResult RunOne(const PlannedCheck& planned);
    std::string TearDown(const PlannedCheck& planned);

    PlayerLibrary& m_Library;
    ReportLog& m_Log;
    const MediaCatalog& m_Media;
    Player m_Player;
    RunChannel& m_Channel;
    Clip m_NoClip;
    std::string m_Abandoned;
};

#endif
