// SPDX-License-Identifier: MIT
#include "LineFloor.h"

#include <fcntl.h>
#include <unistd.h>

// Writes a fixed set of lines to /dev/null, one write per line and optionally under a mutex, as a
// baseline cost for code that logs the same lines. The object holds the descriptor and the mutex
// from construction to destruction, so WriteAll times neither the open nor the close.
LineFloor::LineFloor(const std::vector<std::string>& lines, Lock lock)
    : m_Lines(lines)
    , m_Lock(lock)
    , m_DevNull(open("/dev/null", O_WRONLY))
{
    pthread_mutex_init(&m_Mutex, nullptr);
}

LineFloor::~LineFloor()
{
    pthread_mutex_destroy(&m_Mutex);
    close(m_DevNull);
}

void LineFloor::WriteAll()
{
    for (const std::string& line : m_Lines) {
        if (m_Lock == LOCK_PER_LINE) {
            pthread_mutex_lock(&m_Mutex);
        }
        benchmark::DoNotOptimize(write(m_DevNull, line.data(), line.size()));
        if (m_Lock == LOCK_PER_LINE) {
            pthread_mutex_unlock(&m_Mutex);
        }
    }
}

size_t LineFloor::Lines() const
{
    return m_Lines.size();
}

size_t LineFloor::Bytes() const
{
    // Bytes written by one WriteAll: lines of 40 and 60 bytes give 100.
    size_t bytes = 0;
    for (const std::string& line : m_Lines) {
        bytes += line.size();
    }
    return bytes;
}

void LineFloor::Run(benchmark::State& state, const std::vector<std::string>& lines)
{
    // Without lines the loop would time nothing and give a meaningless floor.
    if (lines.empty()) {
        state.SkipWithError("no lines to write");
        return;
    }
    LineFloor floor(lines);
    for (auto _ : state) {
        floor.WriteAll();
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
