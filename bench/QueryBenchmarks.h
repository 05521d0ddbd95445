// SPDX-License-Identifier: MIT
// The browser's two frequent queries and one checked adapter operation,
// each beside its floor: what the call would cost if the plug-in added
// nothing to what it must do.
//
// - g_get_position in steady state (two of three calls from the cache)
//   and g_get_duration with the duration cached, against a call through a
//   function pointer that reads the monotonic clock once (the call-rate
//   counter's one clock read);
// - VornStbApi::SetVolume while playing, against the two bare library
//   calls it makes (state read, setVolume) and one uncontended lock and
//   unlock of a recursive pthread mutex.
//
// Each also counts heap allocations per call ("allocs").
#ifndef BENCH_QUERYBENCHMARKS_H
#define BENCH_QUERYBENCHMARKS_H

class PlayingElement;
class RatioReporter;

class QueryBenchmarks {
public:
    static void Register(PlayingElement& element, RatioReporter& reporter);
};

#endif
