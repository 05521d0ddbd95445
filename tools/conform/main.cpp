// SPDX-License-Identifier: MIT
// vornconform: checks a player library against what the plug-in relies on.
//
// Exit status: 0 when no check failed, 1 when one did, 2 for a wrong
// command line or a library that cannot be loaded.
#include "Bound.h"
#include "CheckList.h"
#include "CheckRunner.h"
#include "ConformOptions.h"
#include "JunitReport.h"
#include "MediaCatalog.h"
#include "PlayerLibrary.h"
#include "ReportLog.h"

#include <algorithm>
#include <cstdio>

namespace {

// Turns the command line into a run of the checks and the outcome into an exit status. Listing is
// answered before the library is loaded, so it needs none. Otherwise the library is loaded, the
// media catalog is built from it, and the requested check names are verified before the runner
// starts.
const int STATUS_FAILED = 1;
const int STATUS_BAD_INPUT = 2;

int Complain(const std::string& message)
{
    std::fprintf(stderr, "vornconform: %s\n", message.c_str());
    return STATUS_BAD_INPUT;
}

void List(const std::vector<Check>& checks)
{
    for (const Check& check : checks)
        std::printf("%-36s %s%s\n", check.name, check.guarantee, check.perClip ? " (for every clip)" : "");
}

bool Known(const std::vector<std::string>& names, const std::string& wanted)
{
    for (const std::string& name : names) {
        // Accepts the full name, or the part before an "@". Comparing the "@" as well keeps
        // partial names out: "volume_range" matches "volume_range@2", but "volume" does not.
        if (name == wanted || name.compare(0, wanted.size() + 1, wanted + "@") == 0)
            return true;
    }
    return false;
}

void DescribeMedia(const PlayerLibrary& library, const MediaCatalog& media)
{
    std::printf("vornconform: player library %s (%s)\n", library.Path().c_str(), media.Kind().c_str());
    for (const Clip& clip : media.Clips())
        std::printf("vornconform: clip %s%s\n", clip.url.c_str(),
            media.Pace() != 1.0 ? (" at " + std::to_string(static_cast<int>(media.Pace())) + "x").c_str() : "");
    if (Bound::Scale() != 1.0)
        std::printf("vornconform: bounds scaled by %.2f (--timeout)\n", Bound::Scale());
}

} // namespace

int main(int argc, char** argv)
{
    ConformOptions options;
    std::string error;
    if (!options.Parse(argc, argv, error))
        return Complain(error + "\n" + ConformOptions::Usage());
    const std::vector<Check> checks = AllChecks();
    if (options.list) {
        List(checks);
        return 0;
    }
    // Must come before DescribeMedia reads the scale and before a check waits on a bound.
    Bound::SetTimeout(options.timeout);
    PlayerLibrary library;
    if (!library.Load(options.playerLib, error))
        return Complain("cannot load the player library " + options.playerLib + ": " + error);
    MediaCatalog media(options.playerLib, library.IsSimulator(), options.urls);
    // The names depend on the number of clips, so the catalog has to exist first.
    std::vector<std::string> names = CheckRunner::Names(checks, media.Clips().size());
    for (const std::string& wanted : options.only) {
        if (!Known(names, wanted))
            return Complain("no check named '" + wanted + "' (see --list)");
    }
    DescribeMedia(library, media);
    // Buffered output would be lost if the library crashed the process during a check.
    std::fflush(stdout);
    CheckRunner runner(library, ReportLog::Instance(), media, stdout);
    std::vector<CheckResult> results = runner.Run(checks, options.only,
        [&](const std::vector<CheckResult>& done, double seconds) {
            // A report file that cannot be written is only mentioned on stderr; the exit status
            // still depends on the checks alone.
            if (!options.junit.empty() && !JunitReport::Write(options.junit, done, options.playerLib, seconds))
                std::fprintf(stderr, "vornconform: cannot write %s\n", options.junit.c_str());
        });
    // Only a Failed verdict counts, so a run whose checks were all skipped exits with 0.
    bool failed = std::any_of(results.begin(), results.end(),
        [](const CheckResult& result) { return result.verdict == Verdict::Failed; });
    return failed ? STATUS_FAILED : 0;
}
