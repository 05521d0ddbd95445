// SPDX-License-Identifier: MIT
// vornconform: checks a player library against what the plug-in relies on.
//
// Exit status: 0 when every check that could run passed and none was
// skipped for a fault of the library, 1 otherwise, 2 for a wrong command
// line or a library that cannot be loaded.
#include "Bound.h"
#include "CheckList.h"
#include "CheckRunner.h"
#include "ConformOptions.h"
#include "Escape.h"
#include "IsolatedRun.h"
#include "JunitReport.h"
#include "MediaCatalog.h"
#include "PlayerLibrary.h"
#include "ReportLog.h"

#include <algorithm>
#include <cstdio>

namespace {

const int STATUS_FAILED = 1;
const int STATUS_BAD_INPUT = 2;

// Returns the status so that main can end with a single "return Complain(...)".
int Complain(const std::string& message)
{
    // Standard output may still be buffered while standard error is not, so it is flushed first to
    // keep the two in order.
    std::fflush(stdout);
    std::fprintf(stderr, "vornconform: %s\n", Escape::Terminal(message).c_str());
    return STATUS_BAD_INPUT;
}

void List(const std::vector<Check>& checks)
{
    for (const Check& check : checks)
        std::printf("%-36s %s%s\n", check.name, check.guarantee, check.perClip ? " (for every clip)" : "");
}

// A name matches whole or up to its "@" suffix, so one wanted name covers every copy of a check:
// "seek" matches "seek" and "seek@2", but not "seeking@2", because the comparison includes the
// "@".
bool Known(const std::vector<std::string>& names, const std::string& wanted)
{
    for (const std::string& name : names) {
        if (name == wanted || name.compare(0, wanted.size() + 1, wanted + "@") == 0)
            return true;
    }
    return false;
}

void DescribeMedia(const PlayerLibrary& library, const MediaCatalog& media, RunChannel& channel)
{
    channel.Line("vornconform: player library " + library.Path() + " (" + media.Kind() + ")");
    for (const Clip& clip : media.Clips())
        channel.Line("vornconform: clip " + clip.url
            + (media.Pace() != 1.0 ? " at " + std::to_string(static_cast<int>(media.Pace())) + "x" : ""));
    if (Bound::Scale() != 1.0)
        channel.Line(CheckContext::Format("vornconform: bounds scaled by %.2f (--timeout)", Bound::Scale()));
}

// In the child process: everything that touches the library.
void RunChecks(const ConformOptions& options, const std::vector<PlannedCheck>& plan, RunChannel& channel)
{
    // Comes before Load, so that it is already in effect while the library's own loading code
    // runs.
    CheckRunner::ReportCrashes();
    PlayerLibrary library;
    std::string error;
    if (!library.Load(options.playerLib, error)) {
        // The refusal travels over the channel to the parent, where main turns it into exit status
        // 2.
        channel.Refused("cannot load the player library " + options.playerLib + ": " + error);
        return;
    }
    channel.Loaded();
    // Needs the loaded library, whose IsSimulator answer goes into the catalog.
    MediaCatalog media(options.playerLib, library.IsSimulator(), options.urls);
    DescribeMedia(library, media, channel);
    CheckRunner runner(library, ReportLog::Instance(), media, channel);
    runner.Run(plan);
}

// A check skipped for any other reason does not count against the run.
bool SkippedForTheLibrary(const CheckResult& result)
{
    return result.verdict == Verdict::Skipped && result.libraryFault;
}

bool Failed(const CheckResult& result)
{
    return result.verdict == Verdict::Failed;
}

} // namespace

int main(int argc, char** argv)
{
    ConformOptions options;
    std::string error;
    if (!options.Parse(argc, argv, error)) {
        std::fprintf(stderr, "vornconform: %s\n%s\n", Escape::Terminal(error).c_str(), ConformOptions::Usage());
        return STATUS_BAD_INPUT;
    }
    const std::vector<Check> checks = AllChecks();
    if (options.list) {
        List(checks);
        return 0;
    }
    // Set before the child process starts, because the child uses the scale too: DescribeMedia
    // reads it there.
    Bound::SetTimeout(options.timeout);
    // Without --url the simulator and the GStreamer player bring one clip
    // each and other libraries none: one copy of each check either way.
    std::vector<std::string> names = CheckRunner::Names(checks, options.urls.size());
    // All wanted names are checked before anything runs, so one misspelt name ends the program
    // with status 2 instead of quietly running fewer checks.
    for (const std::string& wanted : options.only) {
        if (!Known(names, wanted))
            return Complain("no check named '" + wanted + "' (see --list)");
    }
    std::vector<PlannedCheck> plan = CheckRunner::Plan(checks, options.only, options.urls.size());
    IsolatedRun run(plan, stdout);
    // RunChecks works in the child process, so its results reach main only through the channel.
    std::vector<CheckResult> results = run.Run([&](RunChannel& channel) { RunChecks(options, plan, channel); });
    // Tested before the results are counted: a refused library gets neither a summary nor a JUnit
    // report.
    if (!run.Refusal().empty())
        return Complain(run.Refusal());
    long faults = std::count_if(results.begin(), results.end(), SkippedForTheLibrary);
    bool failed = std::any_of(results.begin(), results.end(), Failed);
    // Printed only when no check failed, since the exit status would otherwise have no visible
    // cause.
    if (faults > 0 && !failed)
        std::printf("vornconform: %ld check(s) skipped for a fault of the library: the run fails\n", faults);
    std::printf("%s\n", CheckRunner::Summary(results).c_str());
    std::fflush(stdout);
    // A report that cannot be written is only mentioned; the exit status still depends on the
    // checks alone.
    if (!options.junit.empty() && !JunitReport::Write(options.junit, results, options.playerLib, run.Seconds()))
        std::fprintf(stderr, "vornconform: cannot write %s\n", Escape::Terminal(options.junit).c_str());
    // The "||" binds before the "?": no failures and one library fault give 1, no failures and no
    // faults give 0.
    return failed || faults > 0 ? STATUS_FAILED : 0;
}
