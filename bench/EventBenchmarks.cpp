#include "EventBenchmarks.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "BenchSettings.h"
#include "EventProbe.h"
#include "MinimalPlayer.h"
#include "RatioReporter.h"
#include "StderrCapture.h"

namespace {

const int LATENCY_SAMPLES = 200;
// The dispatch thread's poll interval: reports come at every phase of it.
const long long POLL_INTERVAL_US = 50000;
const int QUEUE_CAPACITY = 100;
const int THROUGHPUT_ROUNDS = 20;
const long long DELIVERY_TIMEOUT_MS = 5000;

bool ReportPlaybackEnd()
{
    return MinimalPlayer::Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING,
        VORNSTBAPI_EVENT_END_OF_MEDIA);
}

double Milliseconds(long long ns)
{
    return static_cast<double>(ns) / 1e6;
}

// Nearest rank on the sorted samples, of which there is at least one.
long long Percentile(const std::vector<long long>& sorted, double percent)
{
    const size_t rank = static_cast<size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

// False, and the benchmark skipped, when the report found no callback or
// was never delivered.
bool ReportAndWait(benchmark::State& state, long long& reportedNs)
{
    const long long expected = EventProbe::Deliveries() + 1;
    reportedNs = EventProbe::NowNs();
    if (!ReportPlaybackEnd() || !EventProbe::WaitForDeliveries(expected, DELIVERY_TIMEOUT_MS)) {
        state.SkipWithError("a report did not reach the browser");
        return false;
    }
    return true;
}

void Latency(benchmark::State& state)
{
    std::mt19937 random(8);
    std::uniform_int_distribution<long long> pause(0, POLL_INTERVAL_US - 1);
    std::vector<long long> latencies;
    for (auto _ : state) {
        for (int sample = 0; sample < LATENCY_SAMPLES; ++sample) {
            usleep(static_cast<useconds_t>(pause(random)));
            long long reportedNs = 0;
            if (!ReportAndWait(state, reportedNs)) {
                return;
            }
            latencies.push_back(EventProbe::LastDeliveryNs() - reportedNs);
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
    long long reportedNs = 0;
    if (!ReportAndWait(state, reportedNs)) {
        EventProbe::Hold(false);
        return false;
    }
    while (!EventProbe::IsHolding()) {
        usleep(100);
    }
    for (int report = 0; report < QUEUE_CAPACITY; ++report) {
        ReportPlaybackEnd();
    }
    return true;
}

int LinesOfOneDelivery(benchmark::State& state)
{
    StderrCapture capture;
    long long reportedNs = 0;
    if (!ReportAndWait(state, reportedNs)) {
        return 0;
    }
    return static_cast<int>(capture.Lines().size());
}

void Throughput(benchmark::State& state)
{
    const int lines = LinesOfOneDelivery(state);
    long long drainNs = 0;
    long long events = 0;
    long long allocations = 0;
    for (auto _ : state) {
        for (int round = 0; round < THROUGHPUT_ROUNDS; ++round) {
            const long long allocationsBefore = AllocationCounter::Total();
            if (!FillQueue(state)) {
                return;
            }
            const long long expected = EventProbe::Deliveries() + QUEUE_CAPACITY;
            const long long releasedNs = EventProbe::NowNs();
            EventProbe::Hold(false);
            if (!EventProbe::WaitForDeliveries(expected, DELIVERY_TIMEOUT_MS)) {
                state.SkipWithError("the queued reports did not all reach the browser");
                return;
            }
            drainNs += EventProbe::LastDeliveryNs() - releasedNs;
            events += QUEUE_CAPACITY + 1;
            allocations += AllocationCounter::Total() - allocationsBefore;
        }
    }
    const double drained = static_cast<double>(THROUGHPUT_ROUNDS) * QUEUE_CAPACITY;
    state.counters["events_per_s"] = drained / (static_cast<double>(drainNs) / 1e9);
    state.counters["us_per_event"] = static_cast<double>(drainNs) / 1e3 / drained;
    state.counters["allocs_per_event"] = static_cast<double>(allocations) / static_cast<double>(events);
    state.counters["lines_per_event"] = lines;
}

} // namespace

void EventBenchmarks::Register(RatioReporter& reporter)
{
    BenchSettings::Long(benchmark::RegisterBenchmark("EventLatencyIdle", Latency));
    BenchSettings::Long(benchmark::RegisterBenchmark("EventThroughputFullQueue", Throughput));

    reporter.AddFigure("event latency, median", "EventLatencyIdle", "median_ms", "ms");
    reporter.AddFigure("event latency, 99th percentile", "EventLatencyIdle", "p99_ms", "ms", RatioReporter::AT_MOST,
        55.0);
    reporter.AddFigure("event latency, maximum", "EventLatencyIdle", "max_ms", "ms");
    reporter.AddFigure("event throughput, full queue", "EventThroughputFullQueue", "events_per_s", "events/s");
    reporter.AddFigure("event delivery time, full queue", "EventThroughputFullQueue", "us_per_event", "us");
    reporter.AddFigure("diagnostic lines per delivered event", "EventThroughputFullQueue", "lines_per_event", "");
    reporter.AddFigure("allocations per delivered event", "EventThroughputFullQueue", "allocs_per_event", "");
}
