// SPDX-License-Identifier: MIT
#include "CheckList.h"

#include <string>

// Builds the ordered list of checks and holds the first of them, which confirms that the library
// has its functions and then registers the report callback. AllChecks puts that one in front and
// appends the groups in a fixed order, so moving a line there changes the order in which the
// checks run. The name is a shared constant because the runner recognises the set-up check by
// comparing names.
const char* const SETUP_CHECK = "library_loads_and_registers";

namespace {

// Missing functions named in the failure line; the rest are counted.
const std::size_t MISSING_NAMED = 8;

void LibraryLoadsAndRegisters(CheckContext& c)
{
    const std::vector<std::string>& missing = c.lib.Missing();
    if (!missing.empty()) {
        std::string names;
        for (std::size_t index = 0; index < missing.size() && index < MISSING_NAMED; ++index)
            names += (names.empty() ? "" : ", ") + missing[index];
        // With ten functions missing, the line names the first eight and ends in " and 2 more".
        if (missing.size() > MISSING_NAMED)
            names += CheckContext::Format(" and %zu more", missing.size() - MISSING_NAMED);
        c.Fail("%zu function(s) missing: %s", missing.size(), names.c_str());
    }
    int result = c.log.Register(c.lib);
    if (result != 0)
        c.Fail("vornstbapi_setPlaybackEventCallback returned %d", result);
}

void Append(std::vector<Check>& checks, const std::vector<Check>& group)
{
    checks.insert(checks.end(), group.begin(), group.end());
}

} // namespace

std::vector<Check> AllChecks()
{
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
