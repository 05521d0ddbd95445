// SPDX-License-Identifier: MIT
// A path and its floor timed in alternating blocks of calls, so that both
// meet the same load of a shared machine: each block pair gives a ratio,
// and the figures are the medians over the pairs, not two medians taken
// seconds apart. The order within a pair alternates, so that neither half
// always runs on the caches the other left.
//
// One iteration of the benchmark is the whole series (run it with
// Iterations(1) and UseManualTime); its time is the subject's median per
// call, and the counters "subject_ns", "floor_ns" (medians per call) and
// "ratio" (median of the pairs' ratios) go to the reporter.
#ifndef BENCH_PAIREDTIMING_H
#define BENCH_PAIREDTIMING_H

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

class PairedTiming {
public:
    static const int PAIRS = 201;

    template <typename Subject, typename Floor>
    static void Run(benchmark::State& state, int callsPerBlock, Subject subject, Floor floor)
    {
        std::vector<double> subjectNs;
        std::vector<double> floorNs;
        std::vector<double> ratios;
        for (auto _ : state) {
            for (int pair = 0; pair < PAIRS; ++pair) {
                const bool subjectFirst = pair % 2 == 0;
                const double first = subjectFirst ? Time(callsPerBlock, subject) : Time(callsPerBlock, floor);
                const double second = subjectFirst ? Time(callsPerBlock, floor) : Time(callsPerBlock, subject);
                subjectNs.push_back(subjectFirst ? first : second);
                floorNs.push_back(subjectFirst ? second : first);
                ratios.push_back(subjectNs.back() / floorNs.back());
            }
            state.SetIterationTime(Median(subjectNs) / 1e9);
        }
        state.counters["subject_ns"] = Median(subjectNs);
        state.counters["floor_ns"] = Median(floorNs);
        state.counters["ratio"] = Median(ratios);
    }

private:
    static double NowNs()
    {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
    }

    // Nanoseconds per call of one block.
    template <typename Path>
    static double Time(int calls, Path& path)
    {
        const double start = NowNs();
        for (int call = 0; call < calls; ++call) {
            path();
        }
        return (NowNs() - start) / calls;
    }

    static double Median(std::vector<double> values)
    {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    }
};

#endif
