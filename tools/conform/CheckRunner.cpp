// SPDX-License-Identifier: MIT
#include "CheckRunner.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// Teardown between checks: the longest stop, or a reaction to finish.
const Bound TEARDOWN_BOUND(10.0);
// Line pads shorter names with spaces to this width so that the verdicts line up; a longer name is
// kept whole and pushes its verdict to the right.
const int NAME_WIDTH = 36;

// The check under way, for a line when the library crashes the process.
const char* volatile g_current = "start-up";

void ReportCrash(int signal)
{
    const char* name = g_current;
    char number[8];
    std::snprintf(number, sizeof(number), "%d", signal);
    const char* parts[] = { "vornconform: signal ", number, " during ", name, ": the library crashed\n" };
    // The pieces go straight to the descriptor with write, so nothing waits in a stdio buffer that
    // the dying process would lose.
    for (const char* part : parts) {
        ssize_t written = write(STDERR_FILENO, part, std::strlen(part));
        (void)written;
    }
    // With the default action back, raising the signal again makes the process die of it, so the
    // parent's wait status still shows which signal it was.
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

// An empty list selects everything. A base name selects the check for all its clips, while a name
// such as NAME@2 selects that one copy.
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
    // The index counts from 0 and the suffix from 1: index 0 keeps the plain name, index 1 becomes
    // NAME@2.
    return clip == 0 ? check.name : std::string(check.name) + "@" + std::to_string(clip + 1);
}

std::size_t Copies(const Check& check, std::size_t clips)
{
    // With no clips, a per-clip check is still planned once, so that RunOne can report it as
    // skipped instead of leaving it out silently.
    return check.perClip ? std::max<std::size_t>(clips, 1) : 1;
}

} // namespace

CheckRunner::CheckRunner(PlayerLibrary& library, ReportLog& log, const MediaCatalog& media, RunChannel& channel)
    : m_Library(library)
    , m_Log(log)
    , m_Media(media)
    , m_Player(library, log)
    , m_Channel(channel)
    , m_NoClip { "", 0 }
{
}

void CheckRunner::ReportCrashes()
{
    for (int signal : { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT })
        std::signal(signal, ReportCrash);
}

// Uses the same Copies and ClipName as Plan, so each name listed here is one that Selected
// accepts.
std::vector<std::string> CheckRunner::Names(const std::vector<Check>& checks, std::size_t clips)
{
    std::vector<std::string> names;
    for (const Check& check : checks) {
        for (std::size_t clip = 0; clip < Copies(check, clips); ++clip)
            names.push_back(ClipName(check, clip));
    }
    return names;
}

std::vector<PlannedCheck> CheckRunner::Plan(const std::vector<Check>& checks, const std::vector<std::string>& only,
    std::size_t clips)
{
    std::vector<PlannedCheck> plan;
    for (const Check& check : checks) {
        bool setup = std::strcmp(check.name, SETUP_CHECK) == 0;
        for (std::size_t clip = 0; clip < Copies(check, clips); ++clip) {
            std::string name = ClipName(check, clip);
            bool shown = Selected(only, check.name, name);
            // The set-up goes into the plan even when it was not asked for, with shown false,
            // because the other checks need the callback it registers. The plan keeps a pointer to
            // the check, so the vector of checks must outlive the plan and stay unchanged.
            if (shown || setup)
                plan.push_back(PlannedCheck { &check, clip, name, shown });
        }
    }
    return plan;
}

bool CheckRunner::IsSetup(const PlannedCheck& planned)
{
    return std::strcmp(planned.check->name, SETUP_CHECK) == 0;
}

void CheckRunner::Run(const std::vector<PlannedCheck>& plan)
{
    for (std::size_t index = 0; index < plan.size(); ++index) {
        const PlannedCheck& planned = plan[index];
        // Sent before the check runs: the parent then knows which check to blame and starts that
        // check's own time limit.
        m_Channel.Started(index);
        g_current = planned.name.c_str();
        // Once m_Abandoned holds a reason, checks are no longer run but still reported, one result
        // each. Those skips keep the default libraryFault of true, so they count against the
        // library.
        CheckResult result = m_Abandoned.empty() ? RunOne(planned)
                                                 : CheckResult { planned.name, Verdict::Skipped, m_Abandoned, 0.0 };
        g_current = "the runner";
        if (IsSetup(planned) && result.verdict == Verdict::Failed)
            m_Abandoned = std::string("the library could not be set up (see ") + SETUP_CHECK + ")";
        m_Channel.Finished(index, result);
    }
}

CheckResult CheckRunner::RunOne(const PlannedCheck& planned)
{
    const std::vector<Clip>& clips = m_Media.Clips();
    // A check that is not per clip has index 0 and so gets the first clip when there is one,
    // otherwise the empty m_NoClip.
    const Clip& clip = planned.clip < clips.size() ? clips[planned.clip] : m_NoClip;
    CheckContext context(m_Library, m_Log, m_Player, m_Media, clip);
    double start = m_Log.Now();
    CheckResult result { planned.name, Verdict::Passed, "", 0.0 };
    // Returns before the player is touched, so no teardown is needed. The fault flag is cleared
    // because the media are lacking, not the library.
    if (planned.check->perClip && clips.empty()) {
        result.verdict = Verdict::Skipped;
        result.text = m_Media.Unavailable();
        result.libraryFault = false;
        return result;
    }
    // A check passes by returning, with its notes as the text. Fail and the two skips arrive here
    // as a CheckOutcome that carries the verdict.
    try {
        planned.check->run(context);
        result.text = context.NoteText();
    } catch (const CheckOutcome& outcome) {
        result.verdict = outcome.verdict;
        result.text = outcome.text;
        result.libraryFault = outcome.libraryFault;
    }
    // With a thread stuck in the library, TearDown is left out, since it would call into the
    // library again.
    if (!context.Abandoned().empty()) {
        m_Abandoned = context.Abandoned();
    } else if (!(IsSetup(planned) && result.verdict == Verdict::Failed)) {
        // The player not back in stopped is found here, after the check:
        // that check fails, whatever it came to, since it left the player so.
        // After a failed set-up nothing runs that would need it back.
        std::string stuck = TearDown(planned);
        if (!stuck.empty()) {
            // A passed check loses its note and shows only the teardown problem; a check that
            // failed with "A" shows "A; " followed by that problem.
            result.text = result.verdict == Verdict::Passed || result.text.empty() ? stuck : result.text + "; " + stuck;
            result.verdict = Verdict::Failed;
        }
    }
    result.seconds = m_Log.Now() - start;
    return result;
}

// Empty when the player is ready for the next check; else what is wrong,
// and every later check is skipped.
std::string CheckRunner::TearDown(const PlannedCheck& planned)
{
    if (IsSetup(planned) && !m_Log.IsRegistered())
        return "";
    // The order matters: the reaction is taken back first so that it cannot act during the later
    // steps, the callback is registered again next, and the player is stopped last with the
    // callback in place. Each failure sets two texts, m_Abandoned for the checks that follow and
    // the returned one for the check just run.
    if (!m_Log.ClearReaction(TEARDOWN_BOUND.Seconds())) {
        m_Abandoned = "a call from inside the callback never returned after " + planned.name;
        return "a call from inside the callback has not returned within " + TEARDOWN_BOUND.Text();
    }
    if (!m_Log.IsRegistered()) {
        int result = m_Log.Register(m_Library);
        if (result != 0) {
            m_Abandoned = "registering the callback again after " + planned.name + " returned "
                + std::to_string(result);
            return "registering the callback again afterwards returned " + std::to_string(result);
        }
    }
    std::string why;
    if (m_Player.ReturnToStopped(TEARDOWN_BOUND.Seconds(), why))
        return "";
    m_Abandoned = "the player did not return to stopped after " + planned.name + ", " + why;
    return "the player did not return to stopped afterwards (vornstbapi_stop() and " + TEARDOWN_BOUND.Text() + "), "
        + why;
}

std::string CheckRunner::Line(const CheckResult& result)
{
    std::string line = result.name;
    if (line.size() < static_cast<std::size_t>(NAME_WIDTH))
        line.resize(NAME_WIDTH, ' ');
    line += std::string(" ") + VerdictText(result.verdict);
    if (!result.text.empty())
        line += result.verdict == Verdict::Passed ? " (" + result.text + ")" : ": " + result.text;
    return line;
}

std::string CheckRunner::Summary(const std::vector<CheckResult>& results)
{
    // Indexed by the numeric value of Verdict, so the slots follow its order: Passed 0, Failed 1,
    // Skipped 2. Reordering the enum would swap the counts.
    int counts[3] = { 0, 0, 0 };
    for (const CheckResult& result : results)
        ++counts[static_cast<int>(result.verdict)];
    std::string summary = std::to_string(counts[0]) + " passed, " + std::to_string(counts[1]) + " failed";
    if (counts[2] > 0)
        summary += ", " + std::to_string(counts[2]) + " skipped";
    return summary;
}
