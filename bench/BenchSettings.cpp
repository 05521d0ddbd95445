// SPDX-License-Identifier: MIT
#include "BenchSettings.h"

#include <algorithm>
#include <vector>

namespace {

// Gives a registered Google Benchmark one of three run profiles and hands back the same pointer
// for further chaining.
const int REPETITIONS = 7;
const double MIN_SECONDS = 0.2;

} // namespace

// The library picks the iteration count; seven repetitions of at least 0.2 s take 1.4 s or more.
benchmark::internal::Benchmark* BenchSettings::Short(benchmark::internal::Benchmark* benchmark)
{
    return benchmark->Unit(benchmark::kNanosecond)
        ->MinTime(MIN_SECONDS)
        ->Repetitions(REPETITIONS)
        ->ReportAggregatesOnly(true);
}

benchmark::internal::Benchmark* BenchSettings::Paired(benchmark::internal::Benchmark* benchmark)
{
    // With manual time the benchmark body must call SetIterationTime itself; "max" joins the
    // library's default aggregates, exposing the worst repetition.
    return benchmark->Unit(benchmark::kNanosecond)
        ->Iterations(1)
        ->UseManualTime()
        ->Repetitions(REPETITIONS)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("max",
            [](const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); });
}

benchmark::internal::Benchmark* BenchSettings::Long(benchmark::internal::Benchmark* benchmark)
{
    return benchmark->Unit(benchmark::kMillisecond)->Iterations(1);
}
