// SPDX-License-Identifier: MIT
// The floor of a path that writes diagnostic lines: each of its lines
// written with one write(2) to /dev/null, byte for byte; for the event
// path also one uncontended lock and unlock per line, as the stream's lock
// of each line costs at least that.
#ifndef BENCH_LINEFLOOR_H
#define BENCH_LINEFLOOR_H

#include <benchmark/benchmark.h>
#include <pthread.h>

#include <string>
#include <vector>

class LineFloor {
public:
    enum Lock { NO_LOCK, LOCK_PER_LINE };

    explicit LineFloor(const std::vector<std::string>& lines, Lock lock = NO_LOCK);
    ~LineFloor();
    LineFloor(const LineFloor&) = delete;
    LineFloor& operator=(const LineFloor&) = delete;

    // Every line once.
    void WriteAll();
    size_t Lines() const;
    size_t Bytes() const;

    // WriteAll per iteration, without locks.
    static void Run(benchmark::State& state, const std::vector<std::string>& lines);

private:
    std::vector<std::string> m_Lines;
    Lock m_Lock;
    int m_DevNull;
    pthread_mutex_t m_Mutex;
};

#endif
