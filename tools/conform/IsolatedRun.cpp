// SPDX-License-Identifier: MIT
#include "IsolatedRun.h"

#include "Escape.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Loading the library: its constructors, and those of what it needs. As
// long as the longest plain wait; a constructor that outlasts it hangs.
const Bound LOAD_BOUND(10.0);

// Gives the end of a sentence that Ended starts with "the library", for example "ended the process
// with exit status 3".
std::string Ending(int status)
{
    if (WIFSIGNALED(status)) {
        int signal = WTERMSIG(status);
        return "crashed the process: signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    }
    return "ended the process with exit status " + std::to_string(WEXITSTATUS(status));
}

} // namespace

IsolatedRun::IsolatedRun(const std::vector<PlannedCheck>& plan, std::FILE* out)
    : m_Plan(plan)
    , m_Out(out)
{
}

double IsolatedRun::Seconds() const
{
    return std::chrono::duration<double>(Clock::now() - m_Start).count();
}

std::vector<CheckResult> IsolatedRun::Run(const Child& child)
{
    m_Start = Clock::now();
    int ends[2];
    // Close-on-exec keeps a program started by the child from inheriting the pipe; a write end
    // held there would delay the end of file that tells this process the child is gone.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        m_Refusal = std::string("cannot make a pipe to the checks: ") + std::strerror(errno);
        return {};
    }
    // Text still buffered at the fork would be copied into the child and printed a second time
    // when the child flushes.
    std::fflush(m_Out);
    std::fflush(stderr);
    m_Child = fork();
    if (m_Child < 0) {
        m_Refusal = std::string("cannot start the process for the checks: ") + std::strerror(errno);
        return {};
    }
    if (m_Child == 0) {
        close(ends[0]);
        RunChannel channel(ends[1]);
        child(channel);
        channel.Done();
        std::fflush(stdout);
        std::fflush(stderr);
        // The library's threads may still run: no destructors, no atexit.
        _exit(0);
    }
    // The parent must give up its own copy of the write end, or read would never report end of
    // file after the child dies.
    close(ends[1]);
    Arm(LOAD_BOUND.Seconds());
    std::string pending;
    while (!m_Done && ReadLines(ends[0], pending)) {}
    close(ends[0]);
    return m_Results;
}

// False once the child has ended, been killed or said it is done.
bool IsolatedRun::ReadLines(int descriptor, std::string& pending)
{
    // The wait is worked out anew from the fixed deadline on each call, so partial data or an
    // interrupted poll does not extend it. Adding 1 rounds up: 0.4 ms left waits 1 ms instead of
    // spinning on a zero timeout.
    double left = std::chrono::duration<double, std::milli>(m_Deadline - Clock::now()).count();
    pollfd watched { descriptor, POLLIN, 0 };
    int ready = poll(&watched, 1, left > 0.0 ? static_cast<int>(left) + 1 : 0);
    if (ready < 0 && errno == EINTR)
        return true;
    if (ready == 0) {
        Stuck();
        return false;
    }
    char buffer[4096];
    ssize_t count = read(descriptor, buffer, sizeof(buffer));
    if (count < 0 && errno == EINTR)
        return true;
    // End of file means that the write end is closed without a Done message. Collecting the exit
    // status then lets Ended say how the child went.
    if (count <= 0) {
        int status = 0;
        while (waitpid(m_Child, &status, 0) < 0 && errno == EINTR) {}
        if (!m_Done)
            Ended(status);
        return false;
    }
    pending.append(buffer, static_cast<std::size_t>(count));
    std::size_t start = 0;
    // A read can end in the middle of a line. From "abc\nde" the line "abc" is handled now and
    // "de" stays in pending until the rest arrives. Lines that do not parse are passed over.
    for (std::size_t end; !m_Done && (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
        RunChannel::Message message;
        if (RunChannel::Parse(pending.substr(start, end - start), message))
            Receive(message);
    }
    pending.erase(0, start);
    if (m_Done) {
        int status = 0;
        while (waitpid(m_Child, &status, 0) < 0 && errno == EINTR) {}
    }
    return !m_Done;
}

void IsolatedRun::Receive(const RunChannel::Message& message)
{
    switch (message.kind) {
    // From here on, an exit or a hang is put down to a check and no longer to loading the library.
    case RunChannel::Kind::Loaded:
        m_Loaded = true;
        Arm(STUCK_SECONDS * Bound::Scale());
        return;
    case RunChannel::Kind::Line:
        std::fprintf(m_Out, "%s\n", Escape::Terminal(message.text).c_str());
        std::fflush(m_Out);
        return;
    case RunChannel::Kind::Started:
        // An index beyond the plan is ignored, since it would be used to look up m_Plan.
        if (message.index >= m_Plan.size())
            return;
        m_Next = message.index;
        m_Started = true;
        Arm(m_Plan[m_Next].check->stuckSeconds * Bound::Scale());
        return;
    case RunChannel::Kind::Finished:
        if (message.index >= m_Plan.size())
            return;
        Record(message.index, message.result);
        // Moving on at once means that a crash between two checks falls on the next one: after
        // check 4 has finished, check 5 is the one that fails.
        m_Next = message.index + 1;
        m_Started = false;
        Arm(STUCK_SECONDS * Bound::Scale());
        return;
    case RunChannel::Kind::Refused:
        m_Refusal = message.text;
        return;
    case RunChannel::Kind::Done:
        m_Done = true;
        return;
    }
}

// The set-up's line shows also when it was not asked for but failed: the
// reason why nothing else ran.
void IsolatedRun::Record(std::size_t index, const CheckResult& result)
{
    // Hidden checks are dropped both from the output and from the results that Run returns.
    const PlannedCheck& planned = m_Plan[index];
    if (!planned.shown && !(CheckRunner::IsSetup(planned) && result.verdict == Verdict::Failed))
        return;
    m_Results.push_back(result);
    std::fprintf(m_Out, "%s\n", Escape::Terminal(CheckRunner::Line(result)).c_str());
    std::fflush(m_Out);
}

void IsolatedRun::Ended(int status)
{
    // A child that reported a refusal is expected to end, so its exit is not turned into a failed
    // check; the caller finds the reason in Refusal().
    if (!m_Refusal.empty())
        return;
    std::string how = Ending(status);
    if (!m_Loaded) {
        Abort("the library " + how + " while it was being loaded",
            std::string("the library could not be set up (see ") + SETUP_CHECK + ")");
        return;
    }
    std::string during = m_Next < m_Plan.size() ? m_Plan[m_Next].name : "";
    Abort("the library " + how, "not run: the library ended the process during " + during);
}

void IsolatedRun::Stuck()
{
    // SIGKILL cannot be caught or ignored, so a hanging library cannot hold it off, and the wait
    // that follows collects the child.
    kill(m_Child, SIGKILL);
    int status = 0;
    while (waitpid(m_Child, &status, 0) < 0 && errno == EINTR) {}
    if (!m_Loaded) {
        Abort(CheckContext::Format("loading the library did not finish within %.1f s: a constructor in it (or in a "
                                   "library it needs) has not returned",
                  m_Bound),
            std::string("the library could not be set up (see ") + SETUP_CHECK + ")");
        return;
    }
    Abort(CheckContext::Format("did not finish within %.0f s: a call into the library has not returned", m_Bound),
        "an earlier call into the library never returned");
}

// The check under way (or next) fails with `failure`, the later ones are
// skipped with `skip`.
void IsolatedRun::Abort(const std::string& failure, const std::string& skip)
{
    double seconds = Seconds();
    // Results before m_Next are already recorded. In a plan of five with m_Next at 2, check 2
    // fails and checks 3 and 4 are skipped; Record still leaves out the hidden ones.
    for (std::size_t index = m_Next; index < m_Plan.size(); ++index) {
        const PlannedCheck& planned = m_Plan[index];
        if (index == m_Next)
            Record(index, CheckResult { planned.name, Verdict::Failed, failure, seconds });
        else
            Record(index, CheckResult { planned.name, Verdict::Skipped, skip, 0.0 });
    }
}

// Replaces the previous deadline, so each phase gets its full time. m_Bound keeps the seconds for
// the message in Stuck, and the steady clock keeps changes to the system time from moving the
// limit.
void IsolatedRun::Arm(double seconds)
{
    m_Bound = seconds;
    m_Deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}
