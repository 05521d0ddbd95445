// SPDX-License-Identifier: MIT
// The console reporter of the benchmarks, which also keeps each
// benchmark's result and, once all have run, prints the summary: every
// plug-in path against the floor measured beside it in the same run, as a
// ratio, and every other figure against its target.
//
// A benchmark run with repetitions counts by its median; one without, by
// its only run. A paired ratio is also shown for its worst repetition. Rows whose benchmarks were filtered out print
// "not run".
#ifndef BENCH_RATIOREPORTER_H
#define BENCH_RATIOREPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter();

    // subject's real time over floor's, at most limit (0: no target). A
    // subject with the counter "lines" is also shown per line.
    void AddRatio(const std::string& label, const std::string& subject, const std::string& floor, double limit);
    // A benchmark with the counters of PairedTiming: its median ratio over
    // the repetitions, at most limit; with EVERY_RUN the worst
    // repetition's too. With the counter "lines" also shown per line.
    enum Runs { MEDIAN_RUN, EVERY_RUN };
    void AddPairedRatio(const std::string& label, const std::string& benchmark, double limit, Runs runs = MEDIAN_RUN);
    // A counter of a benchmark, shown as it is, or against a limit that
    // it must stay below (strict) or at most reach.
    enum Bound { NO_BOUND, AT_MOST, BELOW };
    void AddFigure(const std::string& label, const std::string& benchmark, const std::string& counter,
        const std::string& unit, Bound bound = NO_BOUND, double limit = 0.0);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Result {
        double realNs;
        std::map<std::string, double> counters;
    };
    struct RatioRow {
        std::string label;
        std::string subject;
        std::string floor;
        double limit;
    };
    struct PairedRow {
        std::string label;
        std::string benchmark;
        double limit;
        Runs runs;
    };
    struct FigureRow {
        std::string label;
        std::string benchmark;
        std::string counter;
        std::string unit;
        Bound bound;
        double limit;
    };

    const Result* Find(const std::string& benchmark) const;
    const double* Find(const std::string& benchmark, const std::string& counter) const;
    void PrintRatio(const RatioRow& row) const;
    void PrintPaired(const PairedRow& row) const;
    void PrintFigure(const FigureRow& row) const;

    std::map<std::string, Result> m_Results;
    // The "max" aggregate of the benchmarks that have one.
    std::map<std::string, Result> m_Worst;
    std::vector<RatioRow> m_Ratios;
    std::vector<PairedRow> m_Paired;
    std::vector<FigureRow> m_Figures;
};

#endif
