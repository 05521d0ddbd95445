// SPDX-License-Identifier: MIT
#include "Watchdog.h"

#include "Escape.h"

#include <chrono>
#include <unistd.h>

namespace {

const int TIMEOUT_STATUS = 3;

} // namespace

Watchdog::Watchdog(double seconds, std::FILE* errors)
    : m_Errors(errors)
    , m_Finished(false)
{
    // With 0 no thread starts: Waiting then just stores its description and Stop finds nothing to
    // join.
    if (seconds > 0.0)
        m_Thread = std::thread(&Watchdog::Watch, this, seconds);
}

Watchdog::~Watchdog()
{
    Stop();
}

void Watchdog::Waiting(Describe describe)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Describe = std::move(describe);
}

void Watchdog::Waiting(const std::string& what)
{
    Waiting([what] { return what; });
}

void Watchdog::Stop()
{
    {
        // Set under the lock, so that Watch cannot miss it between testing m_Finished and going to
        // sleep. The join comes after the lock is released, because Watch needs the lock to wake
        // up.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Finished = true;
        m_Describe = nullptr;
    }
    m_Done.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

// _exit, because the browser's thread may be stuck inside the plug-in and
// the plug-in's threads would hold up an orderly exit.
void Watchdog::Watch(double seconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_Done.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Finished; }))
        return;
    // Called with m_Mutex held, so a description must not call Waiting or Stop itself: that would
    // deadlock.
    std::string what = m_Describe ? m_Describe() : std::string();
    // _exit flushes no stdio buffers, so both streams are flushed by hand.
    std::fflush(stdout);
    std::fprintf(m_Errors, "vbhost: time-out after %g s%s\n", seconds, Escape::Terminal(what).c_str());
    std::fflush(m_Errors);
    _exit(TIMEOUT_STATUS);
}
