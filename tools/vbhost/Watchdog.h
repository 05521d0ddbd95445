// SPDX-License-Identifier: MIT
// vbhost's --timeout: a thread that ends the process with status 3 when
// the run takes too long, also when a call into the plug-in never returns.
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
    // `describe` says what was running, for the message; it is called on
    // the watchdog's thread. No limit when `seconds` is 0.
    Watchdog(double seconds, std::function<std::string()> describe, std::FILE* errors);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch(double seconds);

    std::function<std::string()> m_Describe;
    std::FILE* m_Errors;
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished;
    std::thread m_Thread;
};

#endif
