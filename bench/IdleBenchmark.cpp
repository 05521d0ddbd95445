// SPDX-License-Identifier: MIT
#include "IdleBenchmark.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <fstream>
#include <string>

#include "BenchSettings.h"
#include "RatioReporter.h"

namespace {

// Measures how much CPU time the process and one given thread use while the benchmark's own thread
// sleeps. Idle reads a set of clocks and a context-switch count, sleeps, reads them again and
// turns the differences into percentages and per-wake-up figures. Register binds the thread to the
// benchmark and names the counters that the reporter picks up by the same strings.
const double IDLE_SECONDS = 10.0;

double Seconds(const struct timespec& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

double Seconds(const struct timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double ClockSeconds(clockid_t clock)
{
    struct timespec now;
    clock_gettime(clock, &now);
    return Seconds(now);
}

double ProcessCpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // User and system time together, summed over all threads of the process.
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// -1 when the thread's status cannot be read.
long long VoluntarySwitches(pid_t threadId)
{
    std::ifstream status("/proc/self/task/" + std::to_string(threadId) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);) {
        // The match must begin at the start of the line, because the status file also has a
        // nonvoluntary_ctxt_switches line that contains this key.
        if (line.compare(0, key.size(), key) == 0) {
            return std::stoll(line.substr(key.size()));
        }
    }
    return -1;
}

// Sleeps through signals too, until the whole time has passed.
void SleepFor(double seconds)
{
    const double end = ClockSeconds(CLOCK_MONOTONIC) + seconds;
    // The time left is worked out anew from a fixed end, so an interrupted nanosleep is resumed
    // without adding up errors.
    for (double left = seconds; left > 0; left = end - ClockSeconds(CLOCK_MONOTONIC)) {
        struct timespec pause;
        pause.tv_sec = static_cast<time_t>(left);
        // The fraction left after the whole seconds: 9.75 s becomes 9 s and 750000000 ns.
        pause.tv_nsec = static_cast<long>((left - static_cast<double>(pause.tv_sec)) * 1e9);
        nanosleep(&pause, nullptr);
    }
}

void Idle(benchmark::State& state, pthread_t dispatchThread, pid_t dispatchThreadId)
{
    clockid_t dispatchClock;
    // This clock counts the other thread's CPU time but can be read from this one.
    if (pthread_getcpuclockid(dispatchThread, &dispatchClock) != 0) {
        state.SkipWithError("no CPU clock for the dispatch thread");
        return;
    }
    double wall = 0.0;
    double process = 0.0;
    double dispatch = 0.0;
    long long switches = 0;
    for (auto _ : state) {
        const double wallBefore = ClockSeconds(CLOCK_MONOTONIC);
        const double processBefore = ProcessCpuSeconds();
        const double dispatchBefore = ClockSeconds(dispatchClock);
        const long long switchesBefore = VoluntarySwitches(dispatchThreadId);
        SleepFor(IDLE_SECONDS);
        // The readings are taken in the reverse order of those before the sleep, so the wall time
        // encloses the other intervals.
        switches = VoluntarySwitches(dispatchThreadId) - switchesBefore;
        dispatch = ClockSeconds(dispatchClock) - dispatchBefore;
        process = ProcessCpuSeconds() - processBefore;
        wall = ClockSeconds(CLOCK_MONOTONIC) - wallBefore;
    }
    state.counters["process_cpu_pct"] = process / wall * 100.0;
    state.counters["dispatch_cpu_pct"] = dispatch / wall * 100.0;
    // With no switches there is nothing to divide by, and the figure is 0. For example, 0.004 s of
    // CPU over 200 switches gives 20 us per wake-up.
    state.counters["dispatch_us_per_wakeup"] = switches > 0 ? dispatch / static_cast<double>(switches) * 1e6 : 0.0;
    state.counters["dispatch_wakeups_per_s"] = static_cast<double>(switches) / wall;
}

} // namespace

// The handle is used when the benchmark runs, not here, so the dispatch thread must still exist
// then.
void IdleBenchmark::Register(pthread_t dispatchThread, pid_t dispatchThreadId, RatioReporter& reporter)
{
    BenchSettings::Long(benchmark::RegisterBenchmark("IdleOneElementPlaying", Idle, dispatchThread, dispatchThreadId));

    reporter.AddFigure("idle CPU, whole process", "IdleOneElementPlaying", "process_cpu_pct", "% of a core",
        RatioReporter::BELOW, 0.1);
    reporter.AddFigure("idle CPU, dispatch thread", "IdleOneElementPlaying", "dispatch_cpu_pct", "% of a core",
        RatioReporter::BELOW, 0.1);
    reporter.AddFigure("dispatch thread wake-ups", "IdleOneElementPlaying", "dispatch_wakeups_per_s", "per s");
    reporter.AddFigure("CPU per wake-up", "IdleOneElementPlaying", "dispatch_us_per_wakeup", "us");
}
