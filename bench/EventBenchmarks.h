// SPDX-License-Identifier: MIT
// The event path, from the player library's callback to the browser's
// notify_event, for a report that reaches the browser as "playback end"
// (playing to deinitializing, end of media: one event, no library call on
// the way). The benchmark's thread plays the library's thread.
//
// - Latency with an idle dispatch thread: each report comes a random time
//   after the previous delivery, so that it meets the thread's 50 ms poll
//   of the empty queue at any point; median, 99th percentile and maximum.
// - Throughput with a full queue: the dispatch thread is held inside the
//   browser's notify_event while 100 reports fill the queue, then let go;
//   the time per event from the first of them reaching the browser to the
//   last, in which the thread does nothing but deliver (median of the
//   rounds). Heap allocations are counted on all threads over each whole
//   round and given per delivered event.
// - The floor of one delivery's diagnostic lines: each written with one
//   write(2) to /dev/null.
//
// They leave the controller in its "ended" play state, so they run last.
#ifndef BENCH_EVENTBENCHMARKS_H
#define BENCH_EVENTBENCHMARKS_H

class RatioReporter;

class EventBenchmarks {
public:
    static void Register(RatioReporter& reporter);
};

#endif
