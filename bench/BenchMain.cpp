// SPDX-License-Identifier: MIT
// The plug-in's benchmarks: one element playing on the minimal player
// library, every hot path measured beside its floor in the same run, and
// a summary of the ratios and figures against their targets at the end.
//
// The plug-in writes all its diagnostic lines, always; here standard error
// goes to /dev/null, as on a box whose browser sends it nowhere, and the
// reports go to standard output. Google Benchmark's flags apply
// (--benchmark_filter=... to run some only).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "EventBenchmarks.h"
#include "EventProbe.h"
#include "IdleBenchmark.h"
#include "LogBenchmarks.h"
#include "MinimalPlayer.h"
#include "PlayingElement.h"
#include "QueryBenchmarks.h"
#include "RatioReporter.h"

namespace {

const long long START_TIMEOUT_MS = 5000;
// Video resize, duration change, seek complete.
const int START_EVENTS = 3;

bool SendStandardErrorAway()
{
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull < 0 || dup2(devNull, STDERR_FILENO) < 0) {
        return false;
    }
    close(devNull);
    return true;
}

// The player reports its start as a real one would; the controller's
// reaction delivers the start's events on the dispatch thread.
bool ReportStart()
{
    const long long expected = EventProbe::Deliveries() + START_EVENTS;
    MinimalPlayer::Report(VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_EVENT_NONE);
    MinimalPlayer::Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_NONE);
    MinimalPlayer::Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
    return EventProbe::WaitForDeliveries(expected, START_TIMEOUT_MS);
}

int RunBenchmarks()
{
    PlayingElement element(EventProbe::Notify);
    if (!element.Started() || !ReportStart()) {
        std::cout << "vb_bench: the element did not start playing\n";
        return 1;
    }
    RatioReporter reporter;
    QueryBenchmarks::Register(element, reporter);
    LogBenchmarks::Register(element, reporter);
    IdleBenchmark::Register(EventProbe::LastThread(), EventProbe::LastThreadId(), reporter);
    EventBenchmarks::Register(reporter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!SendStandardErrorAway()) {
        std::cout << "vb_bench: cannot send standard error to /dev/null\n";
        return 1;
    }
    const int result = RunBenchmarks();
    benchmark::Shutdown();
    return result;
}
