// SPDX-License-Identifier: MIT
// Every report the library delivers, in the order of delivery, with the
// thread it came on and when, and whether the callback had been
// unregistered by then.
//
// Threads and locks: the library's thread(s) enter Callback; the checks'
// threads read. m_Mutex guards the reports, the reaction and the set of
// caller threads; it is never held while the library is called, so a
// library that reports from inside a call cannot deadlock on it. A reaction
// (a check's own code run inside the callback) runs with m_Mutex released
// and may call the library.
#ifndef TOOLS_CONFORM_REPORTLOG_H
#define TOOLS_CONFORM_REPORTLOG_H

#include "PlayerLibrary.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

struct Report {
    int previous;
    int next;
    int event;
    std::thread::id thread;
    double seconds;
    bool afterUnregistration;
};

class ReportLog {
public:
    using Reaction = std::function<void(const Report&)>;
    using Match = std::function<bool(const Report&)>;

    static ReportLog& Instance();

    // The library's result; 0 when registered.
    int Register(PlayerLibrary& library);
    int Unregister(PlayerLibrary& library);
    bool IsRegistered() const
    {
        return m_Registered;
    }

    // Seconds since the program started, the clock of every report.
    double Now() const;

    // A position in the log: reports from here on are Since(mark).
    std::size_t Mark() const;
    std::vector<Report> Since(std::size_t mark) const;
    // The index of the first report from `mark` on that matches, or -1
    // when none has come within `seconds`.
    long WaitFor(std::size_t mark, const Match& match, double seconds) const;
    // Waits until no report has come for `quiet` seconds from now on, at
    // most `limit`.
    bool WaitQuiet(double quiet, double limit) const;
    // Returns at the next report or after `seconds`.
    void Nap(double seconds) const;

    // Runs inside the callback for every report until replaced. Clearing it
    // waits up to `seconds` for a reaction that is running; false when that
    // one has not returned.
    void SetReaction(Reaction reaction);
    bool ClearReaction(double seconds);

    // Threads of this program that call the library.
    void NoteCaller();
    bool IsCaller(std::thread::id thread) const;

private:
    ReportLog();

    static void Callback(vornstbapi_playbackState previous, vornstbapi_playbackState next,
        vornstbapi_playbackEvent event);
    void Record(int previous, int next, int event);

    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Changed;
    std::vector<Report> m_Reports;
    std::set<std::thread::id> m_Callers;
    std::shared_ptr<Reaction> m_Reaction;
    int m_ReactionsRunning = 0;
    std::atomic<bool> m_Registered { false };
    std::atomic<bool> m_Unregistered { false };
    const std::chrono::steady_clock::time_point m_Start;
};

#endif
