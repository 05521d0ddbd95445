// SPDX-License-Identifier: MIT
// How the benchmarks run: the short ones repeated and counted by their
// median, so that one disturbed repetition does not decide a ratio; the
// long ones (event latency, idle CPU) once, timed by themselves.
#ifndef BENCH_BENCHSETTINGS_H
#define BENCH_BENCHSETTINGS_H

#include <benchmark/benchmark.h>

class BenchSettings {
public:
    static benchmark::internal::Benchmark* Short(benchmark::internal::Benchmark* benchmark);
    // A PairedTiming benchmark: repeated, with the median and the worst
    // of the repetitions.
    static benchmark::internal::Benchmark* Paired(benchmark::internal::Benchmark* benchmark);
    static benchmark::internal::Benchmark* Long(benchmark::internal::Benchmark* benchmark);
};

#endif
