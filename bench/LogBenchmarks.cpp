#include "LogBenchmarks.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSettings.h"
#include "LineFloor.h"
#include "PlayingElement.h"
#include "RatioReporter.h"
#include "StderrCapture.h"

namespace {

typedef int (*SetVolume)(OVB_t* handle, double volume);

const double VOLUME = 0.5;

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

} // namespace

void LogBenchmarks::Register(PlayingElement& element, RatioReporter& reporter)
{
    const SetVolume setVolume = element.Table().set_volume;
    OVB_t* handle = element.Handle();
    const std::vector<std::string> lines = LinesOfOneCall(setVolume, handle);

    BenchSettings::Short(benchmark::RegisterBenchmark("SetVolumeLines", RunSetVolume, setVolume, handle, lines.size()));
    BenchSettings::Short(benchmark::RegisterBenchmark("FloorWriteLines", LineFloor::Run, lines));

    reporter.AddRatio("g_set_volume, its diagnostic lines to /dev/null", "SetVolumeLines", "FloorWriteLines", 1.5);
}
