// SPDX-License-Identifier: MIT
// Runs the checks in order, one line each, and the summary line.
//
// Between checks the runner takes back a reaction left in the callback,
// registers again if a check unregistered, and brings the player back to
// stopped. When that fails, or a check found a thread stuck in the library,
// every later check is skipped with the reason.
//
// Threads and locks: the checks run on the calling thread; a watch thread
// of the runner's ends the program when a check outlives its stuck bound
// (a call into the library that never returns), after printing what it
// could. m_Mutex guards the results, the printing and the watch's deadline;
// it is never held while a check runs.
#ifndef TOOLS_CONFORM_CHECKRUNNER_H
#define TOOLS_CONFORM_CHECKRUNNER_H

#include "CheckList.h"

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CheckResult {
    std::string name;
    Verdict verdict;
    std::string text;
    double seconds;
};

class CheckRunner {
public:
    // Called with every result once the run is over, also when it ends
    // early on a stuck check (to write the JUnit file).
    using Finish = std::function<void(const std::vector<CheckResult>&, double seconds)>;

    CheckRunner(PlayerLibrary& library, ReportLog& log, const MediaCatalog& media, std::FILE* out);
    CheckRunner(const CheckRunner&) = delete;
    CheckRunner& operator=(const CheckRunner&) = delete;

    // Runs the checks whose names (or names with @N) are in `only`, all of
    // them when it is empty; the set-up runs always, shown when asked for
    // or when it fails.
    std::vector<CheckResult> Run(const std::vector<Check>& checks, const std::vector<std::string>& only,
        const Finish& finish);

    // "N passed, M failed", with ", K skipped" when any were.
    static std::string Summary(const std::vector<CheckResult>& results);
    // The names the checks run under, for --only and --list.
    static std::vector<std::string> Names(const std::vector<Check>& checks, std::size_t clips);

private:
    struct Planned {
        const Check* check;
        const Clip* clip;
        std::string name;
        bool shown;
    };

    std::vector<Planned> Plan(const std::vector<Check>& checks, const std::vector<std::string>& only) const;
    CheckResult RunOne(const Planned& planned);
    void TearDown(const Planned& planned);
    void Record(const Planned& planned, const CheckResult& result, bool shownAnyway);
    void Print(const CheckResult& result);
    void Arm(const Planned* planned, double seconds);
    void Watch();
    [[noreturn]] void EndStuck();

    PlayerLibrary& m_Library;
    ReportLog& m_Log;
    const MediaCatalog& m_Media;
    Player m_Player;
    std::FILE* m_Out;
    Clip m_NoClip;
    std::string m_Abandoned;

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::vector<Planned> m_Plan;
    std::vector<CheckResult> m_Results;
    std::size_t m_Next = 0;
    const Planned* m_Current = nullptr;
    double m_Deadline = 0.0;
    double m_Start = 0.0;
    bool m_Done = false;
    Finish m_Finish;
};

#endif
