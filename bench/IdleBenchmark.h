// SPDX-License-Identifier: MIT
// The plug-in's CPU use with one element playing and nothing happening:
// no command from the browser, no report from the player, for 10 seconds.
// Only the adapter's dispatch thread runs then, polling its empty queue
// every 50 ms. Measured three ways over the same 10 s: the whole process
// (getrusage), the dispatch thread alone (its CPU-time clock), and the
// dispatch thread's wake-ups (its voluntary context switches).
#ifndef BENCH_IDLEBENCHMARK_H
#define BENCH_IDLEBENCHMARK_H

#include <pthread.h>
#include <sys/types.h>

class RatioReporter;

class IdleBenchmark {
public:
    // dispatchThread and its kernel id come from a delivery seen earlier.
    static void Register(pthread_t dispatchThread, pid_t dispatchThreadId, RatioReporter& reporter);
};

#endif
