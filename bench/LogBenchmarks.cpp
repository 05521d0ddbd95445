#include "LogBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSettings.h"
#include "LineFloor.h"
#include "PlayingElement.h"
#include "RatioReporter.h"
#include "StderrCapture.h"
#include "support/Log.h"
#include "support/LogSettings.h"

namespace {

typedef int (*SetVolume)(OVB_t* handle, double volume);

const double VOLUME = 0.5;
const char* const SIGNATURE = "int g_set_volume(OVB_t*, double)";
const char* const MESSAGE = ": %f";

std::vector<std::string> LinesOfOneCall(SetVolume setVolume, OVB_t* handle)
{
    StderrCapture capture;
    setVolume(handle, VOLUME);
    return capture.Lines();
}

void RunSetVolume(benchmark::State& state, SetVolume setVolume, OVB_t* handle, size_t lines)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(setVolume(handle, VOLUME));
    }
    state.counters["lines"] = static_cast<double>(lines);
}

// The same command with VIDEOBACKEND_LOG_LEVEL=error: its lines dropped.
void RunSetVolumeFiltered(benchmark::State& state, SetVolume setVolume, OVB_t* handle)
{
    LogSettings::Apply("error", nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(setVolume(handle, VOLUME));
    }
    LogSettings::Apply(nullptr, nullptr);
}

// One [VERBOSE] line with a number below the level...
void RunFilteredLine(benchmark::State& state)
{
    LogSettings::Apply("error", nullptr);
    for (auto _ : state) {
        Log::Verbose(SIGNATURE, MESSAGE, VOLUME);
        benchmark::ClobberMemory();
    }
    LogSettings::Apply(nullptr, nullptr);
}

// ...beside its formatting alone, into a buffer, without any writing.
void RunFormatLine(benchmark::State& state)
{
    char line[256];
    for (auto _ : state) {
        benchmark::DoNotOptimize(snprintf(line, sizeof line, "[VERBOSE] %s: %f\n", SIGNATURE, VOLUME));
        benchmark::ClobberMemory();
    }
}

} // namespace

void LogBenchmarks::Register(PlayingElement& element, RatioReporter& reporter)
{
    const SetVolume setVolume = element.Table().set_volume;
    OVB_t* handle = element.Handle();
    const std::vector<std::string> lines = LinesOfOneCall(setVolume, handle);

    BenchSettings::Short(benchmark::RegisterBenchmark("SetVolumeLines", RunSetVolume, setVolume, handle, lines.size()));
    BenchSettings::Short(benchmark::RegisterBenchmark("FloorWriteLines", LineFloor::Run, lines));

    BenchSettings::Short(benchmark::RegisterBenchmark("SetVolumeFiltered", RunSetVolumeFiltered, setVolume, handle));
    BenchSettings::Short(benchmark::RegisterBenchmark("FilteredLine", RunFilteredLine));
    BenchSettings::Short(benchmark::RegisterBenchmark("FloorFormatLine", RunFormatLine));

    reporter.AddRatio("g_set_volume, its diagnostic lines to /dev/null", "SetVolumeLines", "FloorWriteLines", 1.5);
    reporter.AddRatio("g_set_volume, its lines below the log level", "SetVolumeFiltered", "SetVolumeLines", 0.5);
    reporter.AddRatio("a [VERBOSE] line below the level, against formatting it", "FilteredLine", "FloorFormatLine",
        0.1);
}
