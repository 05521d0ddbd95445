// SPDX-License-Identifier: MIT
#include "CheckRunner.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// Teardown between checks: the longest stop, or a reaction to finish.
const Bound TEARDOWN_BOUND(10.0);
const int NAME_WIDTH = 36;

// The check under way, for a line when the library crashes the program.
const char* volatile g_current = "start-up";

// The text goes out with write(), past stdio's buffers and locks, which the crash may have caught
// half way through an update.
void ReportCrash(int signal)
{
    const char* name = g_current;
    char number[8];
    std::snprintf(number, sizeof(number), "%d", signal);
    const char* parts[] = { "vornconform: signal ", number, " during ", name, ": the library crashed\n" };
    for (const char* part : parts) {
        ssize_t written = write(STDERR_FILENO, part, std::strlen(part));
        (void)written;
    }
    // With the default action back in place, the second raise ends the process by the same signal,
    // so its exit status still shows the crash. Without the reset this handler would be entered
    // again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

const char* VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Passed:
        return "passed";
    case Verdict::Failed:
        return "failed";
    case Verdict::Skipped:
        return "skipped";
    }
    return "unknown";
}

// The plain name picks a per-clip check for every clip, while a name such as NAME@2 picks it for
// the second clip only.
bool Selected(const std::vector<std::string>& only, const std::string& base, const std::string& name)
{
    if (only.empty())
        return true;
    for (const std::string& wanted : only) {
        if (wanted == base || wanted == name)
            return true;
    }
    return false;
}

std::string ClipName(const Check& check, std::size_t clip)
{
    // The number shown is one above the index: clip 0 keeps the plain name, clip 1 becomes NAME@2.
    return clip == 0 ? check.name : std::string(check.name) + "@" + std::to_string(clip + 1);
}

} // namespace

CheckRunner::CheckRunner(PlayerLibrary& library, ReportLog& log, const MediaCatalog& media, std::FILE* out)
    : m_Library(library)
    , m_Log(log)
    , m_Media(media)
    , m_Player(library, log)
    , m_Out(out)
    , m_NoClip { "", 0 }
{
    for (int signal : { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT })
        std::signal(signal, ReportCrash);
}

std::vector<std::string> CheckRunner::Names(const std::vector<Check>& checks, std::size_t clips)
{
    std::vector<std::string> names;
    for (const Check& check : checks) {
        // Without clips a per-clip check still counts once, so that it is listed and not lost.
        // Plan uses the same count.
        std::size_t count = check.perClip ? std::max<std::size_t>(clips, 1) : 1;
        for (std::size_t clip = 0; clip < count; ++clip)
            names.push_back(ClipName(check, clip));
    }
    return names;
}

std::vector<CheckRunner::Planned> CheckRunner::Plan(const std::vector<Check>& checks,
    const std::vector<std::string>& only) const
{
    std::vector<Planned> plan;
    const std::vector<Clip>& clips = m_Media.Clips();
    for (const Check& check : checks) {
        // The set-up is planned even when nobody asked for it, because the other checks need its
        // registration. Its `shown` flag then stays false, which keeps its line out of the results
        // unless it fails.
        bool setup = std::strcmp(check.name, SETUP_CHECK) == 0;
        std::size_t count = check.perClip ? std::max<std::size_t>(clips.size(), 1) : 1;
        for (std::size_t clip = 0; clip < count; ++clip) {
            std::string name = ClipName(check, clip);
            bool shown = Selected(only, check.name, name);
            // The plan keeps pointers into `checks` and the catalog's clips, so neither may change
            // during the run. A check that is not per clip gets the first clip, or the empty
            // m_NoClip when there is none.
            if (shown || setup)
                plan.push_back(Planned { &check, clips.empty() ? &m_NoClip : &clips[clip], name, shown });
        }
    }
    return plan;
}

std::vector<CheckResult> CheckRunner::Run(const std::vector<Check>& checks, const std::vector<std::string>& only,
    const Finish& finish)
{
    {
        // The plan is complete before the watch thread starts and is not changed during the run.
        // m_Current and g_current point into its elements, so adding to it later could leave them
        // dangling.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Plan = Plan(checks, only);
        m_Finish = finish;
        m_Start = m_Log.Now();
    }
    std::thread watch(&CheckRunner::Watch, this);
    for (std::size_t index = 0; index < m_Plan.size(); ++index) {
        const Planned& planned = m_Plan[index];
        // Once m_Abandoned holds a reason, the remaining checks never reach the library; each gets
        // that reason as its text.
        CheckResult result = m_Abandoned.empty() ? RunOne(planned)
                                                 : CheckResult { planned.name, Verdict::Skipped, m_Abandoned, 0.0 };
        bool setupFailed = std::strcmp(planned.check->name, SETUP_CHECK) == 0 && result.verdict == Verdict::Failed;
        if (setupFailed)
            m_Abandoned = std::string("the library could not be set up (see ") + SETUP_CHECK + ")";
        // A failed set-up is recorded even when it was not selected, since it explains why
        // everything after it is skipped.
        Record(planned, result, setupFailed);
    }
    std::vector<CheckResult> results;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Set under the mutex, so the watch thread cannot test m_Done, miss the change and then go
        // to sleep without seeing the wake-up below.
        m_Done = true;
        results = m_Results;
        std::fprintf(m_Out, "%s\n", Summary(results).c_str());
        std::fflush(m_Out);
    }
    m_Wake.notify_all();
    watch.join();
    // The watch thread has been joined by now, so EndStuck cannot run any more and `finish` is
    // called once, either here or there.
    finish(results, m_Log.Now() - m_Start);
    return results;
}

CheckResult CheckRunner::RunOne(const Planned& planned)
{
    CheckContext context(m_Library, m_Log, m_Player, m_Media, *planned.clip);
    double start = m_Log.Now();
    CheckResult result { planned.name, Verdict::Passed, "", 0.0 };
    // This return comes before Arm and TearDown: the check never touched the player, so there is
    // nothing to time or bring back.
    if (planned.check->perClip && m_Media.Clips().empty()) {
        result.verdict = Verdict::Skipped;
        result.text = m_Media.Unavailable();
        return result;
    }
    // The deadline covers the teardown as well, because the watch is disarmed only after it. With
    // a scale of 2, a bound of 60 seconds becomes 120.
    Arm(&planned, planned.check->stuckSeconds * Bound::Scale());
    try {
        planned.check->run(context);
        result.text = context.NoteText();
    } catch (const CheckOutcome& outcome) {
        result.verdict = outcome.verdict;
        result.text = outcome.text;
    }
    // Taken before the teardown, so the reported time is that of the check alone.
    result.seconds = m_Log.Now() - start;
    // A check that gave up on the library gets no teardown, since that would make further calls
    // into it.
    if (!context.Abandoned().empty())
        m_Abandoned = context.Abandoned();
    else
        TearDown(planned);
    Arm(nullptr, 0.0);
    return result;
}

// A failure in here leaves the verdict of the check just run as it is. It only sets m_Abandoned,
// which makes Run skip the checks that follow.
void CheckRunner::TearDown(const Planned& planned)
{
    // A set-up that ended without a registered callback has nothing to take back, and the
    // registration is not tried a second time.
    if (std::strcmp(planned.check->name, SETUP_CHECK) == 0 && !m_Log.IsRegistered())
        return;
    // The reaction goes first, so that no call from inside the callback is still pending while the
    // callback is registered again and the player is stopped.
    if (!m_Log.ClearReaction(TEARDOWN_BOUND.Seconds())) {
        m_Abandoned = "a call from inside the callback never returned after " + planned.name;
        return;
    }
    if (!m_Log.IsRegistered()) {
        int result = m_Log.Register(m_Library);
        if (result != 0) {
            m_Abandoned = "registering the callback again after " + planned.name + " returned "
                + std::to_string(result);
            return;
        }
    }
    std::string why;
    if (!m_Player.ReturnToStopped(TEARDOWN_BOUND.Seconds(), why))
        m_Abandoned = "the player did not return to stopped after " + planned.name + ", " + why;
}

void CheckRunner::Record(const Planned& planned, const CheckResult& result, bool shownAnyway)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Hidden checks are counted too, which keeps m_Next equal to the plan index of the check under
    // way. EndStuck relies on that.
    ++m_Next;
    if (!planned.shown && !shownAnyway)
        return;
    m_Results.push_back(result);
    Print(result);
}

// Both callers, Record and EndStuck, hold m_Mutex, which keeps the lines of the two threads apart.
// Names are padded to NAME_WIDTH so the verdicts line up; a longer name is kept whole and pushes
// its verdict to the right.
void CheckRunner::Print(const CheckResult& result)
{
    std::string line = result.name;
    if (line.size() < static_cast<std::size_t>(NAME_WIDTH))
        line.resize(NAME_WIDTH, ' ');
    line += std::string(" ") + VerdictText(result.verdict);
    if (!result.text.empty())
        line += result.verdict == Verdict::Passed ? " (" + result.text + ")" : ": " + result.text;
    std::fprintf(m_Out, "%s\n", line.c_str());
    std::fflush(m_Out);
}

// Sets what the watch thread looks at: a planned check with its time limit, or null to disarm it.
// The wake-up is needed because the watch may be asleep on an older wait and has to work out a new
// one.
void CheckRunner::Arm(const Planned* planned, double seconds)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Current = planned;
        m_Deadline = m_Log.Now() + seconds;
        g_current = planned != nullptr ? planned->name.c_str() : "the runner";
    }
    m_Wake.notify_all();
}

void CheckRunner::Watch()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Done) {
        if (m_Current != nullptr && m_Log.Now() >= m_Deadline)
            EndStuck();
        // With nothing armed the watch looks again after a second at the latest. Waiting gives up
        // the mutex, and an early or spurious wake-up does no harm because the loop tests
        // everything again.
        double wait = m_Current != nullptr ? m_Deadline - m_Log.Now() : 1.0;
        m_Wake.wait_for(lock, std::chrono::duration<double>(wait));
    }
}

// Under m_Mutex, on the watch thread: the check's thread is inside the
// library and cannot be brought back, so the program ends here.
void CheckRunner::EndStuck()
{
    const Planned& stuck = *m_Current;
    std::string text = CheckContext::Format("did not finish within %.0f s: a call into the library has not returned",
        stuck.check->stuckSeconds * Bound::Scale());
    if (stuck.shown) {
        m_Results.push_back(CheckResult { stuck.name, Verdict::Failed, text, m_Log.Now() - m_Start });
        Print(m_Results.back());
    }
    // If the check at plan index 4 is stuck, four have been recorded and m_Next is 4, so the ones
    // reported as skipped start at index 5.
    for (std::size_t index = m_Next + 1; index < m_Plan.size(); ++index) {
        if (!m_Plan[index].shown)
            continue;
        m_Results.push_back(CheckResult { m_Plan[index].name, Verdict::Skipped,
            "an earlier call into the library never returned", 0.0 });
        Print(m_Results.back());
    }
    std::fprintf(m_Out, "%s\n", Summary(m_Results).c_str());
    // _exit does not flush stdio, so without this the last lines could be lost.
    std::fflush(m_Out);
    m_Finish(m_Results, m_Log.Now() - m_Start);
    // Unlike exit, this runs no destructors or exit handlers, which might use the library or wait
    // for the thread still inside it.
    _exit(1);
}

std::string CheckRunner::Summary(const std::vector<CheckResult>& results)
{
    // Indexed by the enum's value, so Passed, Failed and Skipped have to be 0, 1 and 2 in that
    // order.
    int counts[3] = { 0, 0, 0 };
    for (const CheckResult& result : results)
        ++counts[static_cast<int>(result.verdict)];
    std::string summary = std::to_string(counts[0]) + " passed, " + std::to_string(counts[1]) + " failed";
    if (counts[2] > 0)
        summary += ", " + std::to_string(counts[2]) + " skipped";
    return summary;
}
