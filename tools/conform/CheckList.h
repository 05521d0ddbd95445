// SPDX-License-Identifier: MIT
// The checks, in the order they run: the library's set-up, the
// transitions every later check relies on (stop first, so that a player
// that cannot stop fails one check and skips the rest instead of failing
// them all), the reports, refusals, the media, settings, and the stress
// of threads and repetition. Each group lives in a source file of its own,
// each check is one function there with its bounds written next to it.
#ifndef TOOLS_CONFORM_CHECKLIST_H
#define TOOLS_CONFORM_CHECKLIST_H

#include "CheckContext.h"

#include <vector>

struct Check {
    const char* name;
    // What passing guarantees the plug-in, one line for --list.
    const char* guarantee;
    void (*run)(CheckContext& context);
    // Runs once for every clip (named NAME@2 and on for the second and later).
    bool perClip;
    // Seconds (scaled like every bound) after which the check counts as
    // stuck inside the library; the run ends there.
    double stuckSeconds;
};

// Seconds after which an ordinary check counts as stuck.
constexpr double STUCK_SECONDS = 60.0;

std::vector<Check> TransitionChecks();
std::vector<Check> ReportChecks();
std::vector<Check> RefusalChecks();
std::vector<Check> MediaChecks();
std::vector<Check> SettingChecks();
std::vector<Check> StressChecks();

// The set-up check first, then the groups in the order above.
std::vector<Check> AllChecks();
// The set-up: every function exported, the callback registered. The rest
// cannot run without it.
extern const char* const SETUP_CHECK;

#endif
