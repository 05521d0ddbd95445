// SPDX-License-Identifier: MIT
#include "CheckList.h"

#include "VornNames.h"

#include <string>

// Gathers the checks in the order they run, starting with the set-up check defined here. That
// check first looks for functions the library does not export, then registers the report callback,
// then reads the state, which has to be stopped. Each step relies on the one before:
// CheckContext::Fail throws, so the first thing wrong ends the check, and no library function is
// called while any is missing.
const char* const SETUP_CHECK = "library_loads_and_registers";

namespace {

// Missing functions named in the failure line; the rest are counted.
const std::size_t MISSING_NAMED = 8;

// Before anything was played the player is stopped: the plug-in's first
// Play waits for it to leave stopped, and the checks start from there.
void ExpectStartsStopped(CheckContext& c)
{
    vornstbapi_playbackState state = VORNSTBAPI_STATE_STOPPED;
    int result = c.lib.getPlaybackState(&state);
    if (result != 0)
        c.Fail("vornstbapi_getPlaybackState returned %d before anything was played", result);
    // A value counts as a state only if its name maps back to the same value. This comes before
    // the comparison with stopped, whose message prints the name.
    if (VornNames::StateFromName(VornNames::StateName(state)) != state)
        c.Fail("vornstbapi_getPlaybackState gave %d, which is no state of the player, before anything was played",
            static_cast<int>(state));
    if (state != VORNSTBAPI_STATE_STOPPED)
        c.Fail("the state reads '%s' before anything was played: a player starts stopped", VornNames::StateName(state));
}

void LibraryLoadsAndRegisters(CheckContext& c)
{
    const std::vector<std::string>& missing = c.lib.Missing();
    if (!missing.empty()) {
        std::string names;
        // With 11 functions missing, the line names the first 8 and ends with " and 3 more".
        for (std::size_t index = 0; index < missing.size() && index < MISSING_NAMED; ++index)
            names += (names.empty() ? "" : ", ") + missing[index];
        if (missing.size() > MISSING_NAMED)
            names += CheckContext::Format(" and %zu more", missing.size() - MISSING_NAMED);
        c.Fail("%zu function(s) missing: %s", missing.size(), names.c_str());
    }
    int result = c.log.Register(c.lib);
    if (result != 0)
        c.Fail("vornstbapi_setPlaybackEventCallback returned %d", result);
    ExpectStartsStopped(c);
}

void Append(std::vector<Check>& checks, const std::vector<Check>& group)
{
    checks.insert(checks.end(), group.begin(), group.end());
}

} // namespace

std::vector<Check> AllChecks()
{
    // AllChecks puts the set-up at the front because a failure there makes CheckRunner::Run skip
    // everything after it.
    std::vector<Check> checks = {
        { SETUP_CHECK, "every vornstbapi_* function is exported and the report callback registers",
            LibraryLoadsAndRegisters, false, STUCK_SECONDS },
    };
    Append(checks, TransitionChecks());
    Append(checks, ReportChecks());
    Append(checks, RefusalChecks());
    Append(checks, MediaChecks());
    Append(checks, SettingChecks());
    Append(checks, StressChecks());
    return checks;
}
