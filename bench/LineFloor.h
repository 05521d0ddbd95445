// The floor of a path that writes diagnostic lines: each of its lines
// written with one write(2) to /dev/null, byte for byte, per iteration.
#ifndef BENCH_LINEFLOOR_H
#define BENCH_LINEFLOOR_H

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

class LineFloor {
public:
    static void Run(benchmark::State& state, const std::vector<std::string>& lines);
};

#endif
