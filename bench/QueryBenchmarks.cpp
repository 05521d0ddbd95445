// SPDX-License-Identifier: MIT
#include "QueryBenchmarks.h"

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include "AllocationCounter.h"
#include "BenchSettings.h"
#include "PairedTiming.h"
#include "PlayingElement.h"
#include "RatioReporter.h"
#include "stb/VornStbApi.h"
#include "vornstbapi.h"

namespace {

// Measures two element queries and one adapter operation in two ways. The plain runs loop over a
// single call and divide the thread's allocations by the iterations; the paired runs alternate the
// call with its floor through PairedTiming and yield the ratio. Register fills the duration cache
// before anything is timed, queues both kinds of run, and tells the reporter which result or
// counter to hold against which limit.
typedef int (*Query)(OVB_t* handle, double* seconds);

const int VOLUME = 50;
const double TARGET_RATIO = 1.5;
const double ADAPTER_TARGET = 1.4;
// Over the 201 pairs this makes 402000 calls of the operation and as many of its floor.
const int ADAPTER_CALLS_PER_BLOCK = 2000;
// A multiple of 3, so that every block holds as many calls that reach the
// player as the steady state.
const int QUERY_CALLS_PER_BLOCK = 3000;

// The floor of both queries, reached like them through a pointer.
__attribute__((noinline)) int ReadClockOnly(OVB_t*, double* seconds)
{
    struct timespec now;
    // The nanosecond part alone, 0 to 999999999, is stored: the floor needs a write through the
    // output pointer as a query has, not a meaningful time.
    clock_gettime(CLOCK_MONOTONIC, &now);
    *seconds = static_cast<double>(now.tv_nsec);
    return 0;
}

// Call it after the loop, on the thread that took the earlier reading. The result is an average,
// so 3 allocations in 1000000 iterations give 3e-06, which still misses a limit of 0.
void CountAllocations(benchmark::State& state, long long before)
{
    state.counters["allocs"] = static_cast<double>(AllocationCounter::OnThisThread() - before)
        / static_cast<double>(state.iterations());
}

void RunQuery(benchmark::State& state, Query query, OVB_t* handle)
{
    // Hides the pointer's value from the compiler, which could otherwise turn the indirect call
    // into a direct or inlined one.
    benchmark::DoNotOptimize(query);
    double seconds = 0.0;
    const long long before = AllocationCounter::OnThisThread();
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(handle, &seconds));
        // Marks the output as used, so that the store to it is not optimised away.
        benchmark::DoNotOptimize(seconds);
    }
    CountAllocations(state, before);
}

void QueryBesideFloor(benchmark::State& state, Query query, Query floor, OVB_t* handle)
{
    // Both pointers are hidden alike, so that query and floor pay for the same kind of indirect
    // call.
    benchmark::DoNotOptimize(query);
    benchmark::DoNotOptimize(floor);
    double seconds = 0.0;
    PairedTiming::Run(
        state, QUERY_CALLS_PER_BLOCK,
        [&] {
            benchmark::DoNotOptimize(query(handle, &seconds));
            benchmark::DoNotOptimize(seconds);
        },
        [&] {
            benchmark::DoNotOptimize(floor(handle, &seconds));
            benchmark::DoNotOptimize(seconds);
        });
}

void AdapterSetVolume(benchmark::State& state)
{
    // Fetched once before the loop, so that the lookup is not part of the time per call.
    VornStbApi* api = VornStbApi::GetInstance();
    const long long before = AllocationCounter::OnThisThread();
    for (auto _ : state) {
        benchmark::DoNotOptimize(api->SetVolume(VOLUME));
    }
    CountAllocations(state, before);
}

// The adapter operation's floor: its two library calls under one
// uncontended lock of a recursive mutex, as the adapter's own.
class TwoLibraryCallsUnderLock {
public:
    TwoLibraryCallsUnderLock()
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        // The type has to be set before the mutex is made from the attributes; a default mutex
        // need not be recursive and could lock at another cost.
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&m_Mutex, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~TwoLibraryCallsUnderLock()
    {
        pthread_mutex_destroy(&m_Mutex);
    }

    void operator()()
    {
        vornstbapi_playbackState playerState;
        pthread_mutex_lock(&m_Mutex);
        // The state is read only for the cost of the call: neither it nor the return codes decide
        // whether the volume is set.
        benchmark::DoNotOptimize(vornstbapi_getPlaybackState(&playerState));
        benchmark::DoNotOptimize(vornstbapi_setVolume(VOLUME));
        pthread_mutex_unlock(&m_Mutex);
    }

private:
    pthread_mutex_t m_Mutex;
};

void AdapterSetVolumeBesideFloor(benchmark::State& state)
{
    VornStbApi* api = VornStbApi::GetInstance();
    TwoLibraryCallsUnderLock floor;
    PairedTiming::Run(
        state, ADAPTER_CALLS_PER_BLOCK, [api] { benchmark::DoNotOptimize(api->SetVolume(VOLUME)); }, floor);
}

} // namespace

void QueryBenchmarks::Register(PlayingElement& element, RatioReporter& reporter)
{
    OVB_t* handle = element.Handle();
    const Query position = element.Table().get_position;
    const Query duration = element.Table().get_duration;
    double seconds = 0.0;
    // Called once before any run, so that the duration is cached when the timed calls begin; the
    // value itself is not used.
    duration(handle, &seconds);

    const Query floor = ReadClockOnly;
    BenchSettings::Short(benchmark::RegisterBenchmark("GetPosition", RunQuery, position, handle));
    BenchSettings::Short(benchmark::RegisterBenchmark("GetDurationCached", RunQuery, duration, handle));
    BenchSettings::Short(benchmark::RegisterBenchmark("AdapterSetVolume", AdapterSetVolume));
    BenchSettings::Paired(benchmark::RegisterBenchmark("AdapterSetVolumeBesideFloor", AdapterSetVolumeBesideFloor));

    BenchSettings::Paired(
        benchmark::RegisterBenchmark("GetPositionBesideFloor", QueryBesideFloor, position, floor, handle));
    BenchSettings::Paired(
        benchmark::RegisterBenchmark("GetDurationBesideFloor", QueryBesideFloor, duration, floor, handle));
    reporter.AddPairedRatio("g_get_position, 2 of 3 from the cache", "GetPositionBesideFloor", TARGET_RATIO);
    reporter.AddPairedRatio("g_get_duration, duration cached", "GetDurationBesideFloor", TARGET_RATIO);
    // Judged by its worst repetition: a median of 1.3 does not help if one repetition reaches 1.5.
    reporter.AddPairedRatio("VornStbApi::SetVolume while playing", "AdapterSetVolumeBesideFloor", ADAPTER_TARGET,
        RatioReporter::EVERY_RUN);
    const RatioReporter::Bound atMost = RatioReporter::AT_MOST;
    // With a limit of 0, a single allocation in the whole counted loop is enough to miss the
    // target.
    reporter.AddFigure("allocations per position query", "GetPosition", "allocs", "", atMost, 0);
    reporter.AddFigure("allocations per duration query", "GetDurationCached", "allocs", "", atMost, 0);
    reporter.AddFigure("allocations per adapter operation", "AdapterSetVolume", "allocs", "", atMost, 0);
}
