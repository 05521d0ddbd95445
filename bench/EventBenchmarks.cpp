// SPDX-License-Identifier: MIT
#include "EventBenchmarks.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchSettings.h"
#include "EventProbe.h"
#include "LineFloor.h"
#include "MinimalPlayer.h"
#include "RatioReporter.h"
#include "StderrCapture.h"

namespace {

const int LATENCY_SAMPLES = 200;
// The dispatch thread's poll interval: reports come at every phase of it.
const long long POLL_INTERVAL_US = 50000;
const int QUEUE_CAPACITY = 100;
const int THROUGHPUT_ROUNDS = 50;
const long long DELIVERY_TIMEOUT_MS = 5000;
const useconds_t HOLD_POLL_US = 100;
const double EVENT_TARGET = 1.3;

bool ReportPlaybackEnd()
{
    return MinimalPlayer::Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING,
        VORNSTBAPI_EVENT_END_OF_MEDIA);
}

// Nearest rank on the sorted samples, of which there is at least one.
long long Percentile(const std::vector<long long>& sorted, double percent)
{
    const size_t rank = static_cast<size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

double Milliseconds(long long ns)
{
    return static_cast<double>(ns) / 1e6;
}

// The time from the report to its delivery; -1, and the benchmark
// skipped, when the report found no callback or was never delivered.
long long ReportAndWait(benchmark::State& state)
{
    const long long delivery = EventProbe::Deliveries() + 1;
    const long long reportedNs = EventProbe::NowNs();
    if (!ReportPlaybackEnd() || !EventProbe::WaitForDeliveries(delivery, DELIVERY_TIMEOUT_MS)) {
        state.SkipWithError("a report did not reach the browser");
        return -1;
    }
    return EventProbe::DeliveryNs(delivery) - reportedNs;
}

void Latency(benchmark::State& state)
{
    std::mt19937 random(8);
    std::uniform_int_distribution<long long> pause(0, POLL_INTERVAL_US - 1);
    std::vector<long long> latencies;
    for (auto _ : state) {
        for (int sample = 0; sample < LATENCY_SAMPLES; ++sample) {
            usleep(static_cast<useconds_t>(pause(random)));
            const long long latency = ReportAndWait(state);
            if (latency < 0) {
                return;
            }
            latencies.push_back(latency);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = Milliseconds(Percentile(latencies, 50));
    state.counters["p99_ms"] = Milliseconds(Percentile(latencies, 99));
    state.counters["max_ms"] = Milliseconds(latencies.back());
    state.counters["samples"] = static_cast<double>(latencies.size());
}

// Holds the dispatch thread in the browser with one report, then queues
// as many as the queue takes behind it.
bool FillQueue(benchmark::State& state)
{
    EventProbe::Hold(true);
    if (ReportAndWait(state) < 0) {
        EventProbe::Hold(false);
        return false;
    }
    while (!EventProbe::IsHolding()) {
        usleep(HOLD_POLL_US);
    }
    for (int report = 0; report < QUEUE_CAPACITY; ++report) {
        ReportPlaybackEnd();
    }
    return true;
}

// The floor of one event timed on the dispatch thread while it is held:
// one delivery's lines, each one write(2) under one lock, as many times as
// the queue holds.
struct HeldFloor {
    LineFloor* m_Floor;
    double m_NsPerEvent;
};

void TimeFloorOnHeldThread(void* context)
{
    HeldFloor* held = static_cast<HeldFloor*>(context);
    const long long start = EventProbe::NowNs();
    for (int event = 0; event < QUEUE_CAPACITY; ++event) {
        held->m_Floor->WriteAll();
    }
    held->m_NsPerEvent = static_cast<double>(EventProbe::NowNs() - start) / QUEUE_CAPACITY;
}

// The nanoseconds per event of one drained queue; -1 on failure. With a
// floor, that is timed on the held dispatch thread just before the drain.
long long DrainOneQueue(benchmark::State& state, HeldFloor* floor)
{
    if (!FillQueue(state)) {
        return -1;
    }
    if (floor != nullptr) {
        EventProbe::RunOnHeldThread(TimeFloorOnHeldThread, floor);
    }
    const long long first = EventProbe::Deliveries() + 1;
    const long long last = first + QUEUE_CAPACITY - 1;
    EventProbe::Hold(false);
    if (!EventProbe::WaitForDeliveries(last, DELIVERY_TIMEOUT_MS)) {
        state.SkipWithError("the queued reports did not all reach the browser");
        return -1;
    }
    return (EventProbe::DeliveryNs(last) - EventProbe::DeliveryNs(first)) / (QUEUE_CAPACITY - 1);
}

std::vector<std::string> LinesOfOneDelivery(benchmark::State& state)
{
    StderrCapture capture;
    if (ReportAndWait(state) < 0) {
        return std::vector<std::string>();
    }
    return capture.Lines();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each round's drain is preceded by its floor on the same thread, so that
// both meet the same load of the machine.
void Throughput(benchmark::State& state)
{
    LineFloor floor(LinesOfOneDelivery(state), LineFloor::LOCK_PER_LINE);
    HeldFloor held = { &floor, 0.0 };
    std::vector<double> perEvent;
    std::vector<double> floorPerEvent;
    std::vector<double> ratios;
    long long allocations = 0;
    for (auto _ : state) {
        for (int round = 0; round < THROUGHPUT_ROUNDS; ++round) {
            const long long allocationsBefore = AllocationCounter::Total();
            const long long ns = DrainOneQueue(state, &held);
            if (ns < 0) {
                return;
            }
            allocations += AllocationCounter::Total() - allocationsBefore;
            perEvent.push_back(static_cast<double>(ns));
            floorPerEvent.push_back(held.m_NsPerEvent);
            ratios.push_back(perEvent.back() / floorPerEvent.back());
        }
        state.SetIterationTime(Median(perEvent) / 1e9);
    }
    const double delivered = static_cast<double>(THROUGHPUT_ROUNDS) * (QUEUE_CAPACITY + 1);
    state.counters["events_per_s"] = 1e9 / Median(perEvent);
    state.counters["allocs_per_event"] = static_cast<double>(allocations) / delivered;
    state.counters["lines"] = static_cast<double>(floor.Lines());
    state.counters["line_bytes"] = static_cast<double>(floor.Bytes());
    state.counters["subject_ns"] = Median(perEvent);
    state.counters["floor_ns"] = Median(floorPerEvent);
    state.counters["ratio"] = Median(ratios);
}

} // namespace

void EventBenchmarks::Register(RatioReporter& reporter)
{
    BenchSettings::Long(benchmark::RegisterBenchmark("EventLatencyIdle", Latency));
    BenchSettings::Long(benchmark::RegisterBenchmark("EventThroughputFullQueue", Throughput))
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);

    reporter.AddFigure("event latency, median", "EventLatencyIdle", "median_ms", "ms");
    reporter.AddFigure("event latency, 99th percentile", "EventLatencyIdle", "p99_ms", "ms", RatioReporter::AT_MOST,
        55.0);
    reporter.AddFigure("event latency, maximum", "EventLatencyIdle", "max_ms", "ms");
    reporter.AddFigure("event throughput, full queue", "EventThroughputFullQueue", "events_per_s", "events/s");
    reporter.AddFigure("allocations per delivered event", "EventThroughputFullQueue", "allocs_per_event", "",
        RatioReporter::AT_MOST, 0);
    reporter.AddFigure("diagnostic output per delivered event", "EventThroughputFullQueue", "line_bytes", "bytes");
    reporter.AddPairedRatio("event delivery, full queue, with its lines (floor: a lock and a write(2) per line)",
        "EventThroughputFullQueue", EVENT_TARGET);
}
