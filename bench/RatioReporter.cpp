// SPDX-License-Identifier: MIT
#include "RatioReporter.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

// Collects benchmark results as the library reports them and turns them into a summary of ratios
// and figures at the end. The Add methods store rows that hold only names and limits; ReportRuns
// stores times and counters under the benchmark's function name. Finalize joins the two by looking
// each name up, so rows may be added in any order but must be there before it is called. A name
// that matches no stored result is printed as not run.
const char* const LINES_COUNTER = "lines";

std::string Format(const char* format, double value)
{
    // Longer text is cut to 63 characters rather than overflowing. The format must take exactly
    // one double.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

// Colours only for a terminal, so that a saved report reads as text.
RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
{
    // Standard error carries the plug-in's diagnostic lines, sent away.
    SetErrorStream(&std::cout);
}

// The names are not checked here: a misspelt one shows up only in the summary.
void RatioReporter::AddRatio(const std::string& label, const std::string& subject, const std::string& floor,
    double limit)
{
    m_Ratios.push_back({ label, subject, floor, limit });
}

void RatioReporter::AddPairedRatio(const std::string& label, const std::string& benchmark, double limit, Runs runs)
{
    m_Paired.push_back({ label, benchmark, limit, runs });
}

void RatioReporter::AddFigure(const std::string& label, const std::string& benchmark, const std::string& counter,
    const std::string& unit, Bound bound, double limit)
{
    m_Figures.push_back({ label, benchmark, counter, unit, bound, limit });
}

// Single repetitions are stored as well, but the median aggregate, reported after them under the
// same name, replaces them. Without repetitions the only run stays.
void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        const bool median = aggregate && run.aggregate_name == "median";
        // The library has no "max" aggregate of its own; a benchmark must register that statistic
        // for its worst repetition to be kept.
        const bool worst = aggregate && run.aggregate_name == "max";
        // Mean, deviation and other aggregates would overwrite the median if let through. A failed
        // run stores nothing.
        if (run.error_occurred || (aggregate && !median && !worst)) {
            continue;
        }
        Result result;
        // The adjusted time is in the run's own unit and the multiplier is units per second: 2.5
        // us becomes 2.5 * 1e9 / 1e6 = 2500 ns.
        result.realNs = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& counter : run.counters) {
            result.counters[counter.first] = counter.second.value;
        }
        (worst ? m_Worst : m_Results)[run.run_name.function_name] = result;
    }
}

// The pointer leads into the map, so it stays valid while the entry exists, but a later report of
// the same name changes what it shows.
const RatioReporter::Result* RatioReporter::Find(const std::string& benchmark) const
{
    const auto found = m_Results.find(benchmark);
    return found != m_Results.end() ? &found->second : nullptr;
}

// Null means either that the benchmark has no result or that it lacks this counter; callers cannot
// tell which.
const double* RatioReporter::Find(const std::string& benchmark, const std::string& counter) const
{
    const Result* result = Find(benchmark);
    if (result == nullptr) {
        return nullptr;
    }
    const auto found = result->counters.find(counter);
    return found != result->counters.end() ? &found->second : nullptr;
}

void RatioReporter::PrintRatio(const RatioRow& row) const
{
    std::ostream& out = GetOutputStream();
    const Result* subject = Find(row.subject);
    const Result* floor = Find(row.floor);
    if (subject == nullptr || floor == nullptr) {
        out << "  " << row.label << ": not run\n";
        return;
    }
    const double ratio = subject->realNs / floor->realNs;
    out << "  " << row.label << ": " << Format("%.1f", subject->realNs) << " ns vs floor "
        << Format("%.1f", floor->realNs) << " ns = " << Format("%.2f", ratio) << "x";
    if (row.limit > 0) {
        // The verdict uses the unrounded ratio: 0.504 is printed as 0.50x and still misses a limit
        // of 0.5.
        out << " (target <= " << Format("%.1f", row.limit) << "x) " << Verdict(ratio <= row.limit);
    }
    const double* lines = Find(row.subject, LINES_COUNTER);
    // Guards the divisions below. The subject's line count divides both times, as the floor writes
    // the same number of lines.
    if (lines != nullptr && *lines > 0) {
        out << "; " << Format("%.0f", *lines) << " lines, " << Format("%.1f", subject->realNs / *lines)
            << " ns per line vs " << Format("%.1f", floor->realNs / *lines) << " ns per write(2)";
    }
    out << "\n";
}

void RatioReporter::PrintPaired(const PairedRow& row) const
{
    std::ostream& out = GetOutputStream();
    const double* subject = Find(row.benchmark, "subject_ns");
    const double* floor = Find(row.benchmark, "floor_ns");
    const double* ratio = Find(row.benchmark, "ratio");
    if (subject == nullptr || floor == nullptr || ratio == nullptr) {
        out << "  " << row.label << ": not run\n";
        return;
    }
    const auto worst = m_Worst.find(row.benchmark);
    // Without a "max" aggregate the ordinary ratio stands in as the worst. The count check comes
    // first because at() throws on a missing key.
    const double worstRatio = worst != m_Worst.end() && worst->second.counters.count("ratio") != 0
        ? worst->second.counters.at("ratio")
        : *ratio;
    // With a median of 1.25, a worst of 1.45 and a limit of 1.4, the row is met by its median but
    // missed under EVERY_RUN.
    const double judged = row.runs == EVERY_RUN ? worstRatio : *ratio;
    out << "  " << row.label << ": " << Format("%.1f", *subject) << " ns vs floor " << Format("%.1f", *floor)
        << " ns = " << Format("%.2f", *ratio) << "x, worst run " << Format("%.2f", worstRatio) << "x (target "
        << (row.runs == EVERY_RUN ? "in every run" : "median") << " <= " << Format("%.1f", row.limit) << "x) "
        << Verdict(judged <= row.limit);
    const double* lines = Find(row.benchmark, LINES_COUNTER);
    if (lines != nullptr && *lines > 0) {
        out << "; " << Format("%.0f", *lines) << " lines, " << Format("%.1f", *subject / *lines) << " ns per line vs "
            << Format("%.1f", *floor / *lines) << " ns per write(2)";
    }
    out << "\n";
}

void RatioReporter::PrintFigure(const FigureRow& row) const
{
    std::ostream& out = GetOutputStream();
    const double* counter = Find(row.benchmark, row.counter);
    if (counter == nullptr) {
        out << "  " << row.label << ": not run\n";
        return;
    }
    const double value = *counter;
    out << "  " << row.label << ": " << Format("%.4g", value) << " " << row.unit;
    // The bounds differ only at the limit itself: a value of 0 against 0 is met with AT_MOST and
    // missed with BELOW. NO_BOUND prints no verdict.
    if (row.bound == AT_MOST) {
        out << " (target <= " << Format("%g", row.limit) << ") " << Verdict(value <= row.limit);
    } else if (row.bound == BELOW) {
        out << " (target < " << Format("%g", row.limit) << ") " << Verdict(value < row.limit);
    }
    out << "\n";
}

// Called by the library after the last benchmark. Rows come out in the order they were added, and
// the headings are printed even when a section has none.
void RatioReporter::Finalize()
{
    std::ostream& out = GetOutputStream();
    out << "\nPlug-in paths against their floors (medians):\n";
    for (const RatioRow& row : m_Ratios) {
        PrintRatio(row);
    }
    out << "\nPlug-in paths timed in alternation with their floors (medians of the pairs, then of the runs):\n";
    for (const PairedRow& row : m_Paired) {
        PrintPaired(row);
    }
    out << "\nOther figures:\n";
    for (const FigureRow& row : m_Figures) {
        PrintFigure(row);
    }
    out.flush();
}
