#include "BenchSettings.h"

namespace {

const int REPETITIONS = 7;
const double MIN_SECONDS = 0.2;

} // namespace

benchmark::internal::Benchmark* BenchSettings::Short(benchmark::internal::Benchmark* benchmark)
{
    return benchmark->Unit(benchmark::kNanosecond)
        ->MinTime(MIN_SECONDS)
        ->Repetitions(REPETITIONS)
        ->ReportAggregatesOnly(true);
}

benchmark::internal::Benchmark* BenchSettings::Long(benchmark::internal::Benchmark* benchmark)
{
    return benchmark->Unit(benchmark::kMillisecond)->Iterations(1);
}
