// SPDX-License-Identifier: MIT
// vbhost's --timeout: a thread that ends the process with status 3 when
// the run takes too long, counted from vbhost's start: reading the script
// (a FIFO without a writer, a standard input that never ends), loading the
// libraries, VideoInitialize, the script's lines and the shutdown, also
// when a call never returns. Its message says what vbhost was waiting for.
//
// Threads and locks: m_Mutex guards the description and the end; the
// watchdog's thread calls the description under it, so Waiting (on the
// main thread) returns only once an old description is no longer in use.
#ifndef TOOLS_VBHOST_WATCHDOG_H
#define TOOLS_VBHOST_WATCHDOG_H

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    // Says what vbhost is waiting for: " while reading the script x.vbs",
    // " at x.vbs:12: play a -> 0". It may write what the run recorded.
    using Describe = std::function<std::string()>;

    // No limit when `seconds` is 0.
    Watchdog(double seconds, std::FILE* errors);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void Waiting(Describe describe);
    void Waiting(const std::string& what);
    // The run is over: no time-out from now on.
    void Stop();

private:
    void Watch(double seconds);

    Describe m_Describe;
    std::FILE* m_Errors;
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished;
    std::thread m_Thread;
};

#endif
