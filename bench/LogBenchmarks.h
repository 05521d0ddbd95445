// SPDX-License-Identifier: MIT
// A browser command that writes diagnostic lines, g_set_volume on the
// playing element, with standard error going to /dev/null, beside its
// floor: one write(2) to /dev/null of each line that the command wrote,
// byte for byte. The lines are taken from one call before the run; the
// command's time also holds its lock and its library call, so the ratio
// per line is, if anything, on the high side.
//
// With VIDEOBACKEND_LOG_TIME a ": %f" line carries its time and thread
// name: it is measured against one write(2) of its own bytes, time
// included.
//
// With VIDEOBACKEND_LOG_LEVEL=error the same command writes nothing: it is
// measured against itself with its lines, and one filtered [VERBOSE] line
// against formatting that line alone, which it must not do.
#ifndef BENCH_LOGBENCHMARKS_H
#define BENCH_LOGBENCHMARKS_H

class PlayingElement;
class RatioReporter;

class LogBenchmarks {
public:
    static void Register(PlayingElement& element, RatioReporter& reporter);
};

#endif
