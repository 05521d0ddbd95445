// SPDX-License-Identifier: MIT
// The library under test runs in a child process: a library that exits,
// crashes or hangs ends that process, not this one, and the check under
// way fails with the reason (the exit status, the signal, or the bound it
// ran past), the later checks are skipped, and the output, the summary
// and the JUnit file still come from here.
//
// The child loads the library and runs the checks (CheckRunner); it tells
// this process what it does through a pipe (RunChannel). This process
// prints each result as it comes, and watches the time: loading the
// library may take LOAD_BOUND, a check its stuck bound, making the media
// and the steps between checks the ordinary one (all scaled by --timeout);
// past that the child is killed.
//
// Threads: none of its own; fork happens before any thread of this
// program starts, so the child starts with one thread, like a program.
#ifndef TOOLS_CONFORM_ISOLATEDRUN_H
#define TOOLS_CONFORM_ISOLATEDRUN_H

#include "CheckRunner.h"
#include "RunChannel.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class IsolatedRun {
public:
    // Runs in the child with the write end of the pipe; the child ends
    // when it returns.
    using Child = std::function<void(RunChannel&)>;

    IsolatedRun(const std::vector<PlannedCheck>& plan, std::FILE* out);
    IsolatedRun(const IsolatedRun&) = delete;
    IsolatedRun& operator=(const IsolatedRun&) = delete;

    // The shown results, in the order of the plan. Empty with Refusal()
    // set when the child could not load the library, or could not start.
    std::vector<CheckResult> Run(const Child& child);
    const std::string& Refusal() const
    {
        return m_Refusal;
    }
    double Seconds() const;

private:
    typedef std::chrono::steady_clock Clock;

    void Receive(const RunChannel::Message& message);
    void Record(std::size_t index, const CheckResult& result);
    bool ReadLines(int descriptor, std::string& pending);
    void Ended(int status);
    void Stuck();
    void Abort(const std::string& failure, const std::string& skip);
    void Arm(double seconds);

    const std::vector<PlannedCheck>& m_Plan;
    std::FILE* m_Out;
    std::vector<CheckResult> m_Results;
    std::string m_Refusal;
    pid_t m_Child = -1;
    // The check under way (m_Started) or the next one to start.
    std::size_t m_Next = 0;
    bool m_Started = false;
    bool m_Loaded = false;
    bool m_Done = false;
    Clock::time_point m_Start;
    Clock::time_point m_Deadline;
    double m_Bound = 0.0;
};

#endif
