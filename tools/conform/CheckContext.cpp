// SPDX-License-Identifier: MIT
#include "CheckContext.h"

#include "PlayerNames.h"
#include "VornNames.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// The longest plain wait: a slow box opening media over the network.
const Bound START_BOUND(10.0);
// The plug-in's Pause waits 3 s for the player.
const Bound PAUSE_BOUND(3.0);
// No report for this long: the reports have settled.
const Bound SETTLE_BOUND(0.3);
// The longest pause between two looks at the player's state in WaitForReport and Watch.
const double POLL_SECONDS = 0.01;
// Reports shown in a failure line; the rest are counted.
const std::size_t REPORTS_SHOWN = 12;

// Formats twice, first only to learn the length. The first pass uses up the arguments, so the
// second needs its own copy. For "%d" with 42 the length is 2, and the second pass writes 3 bytes,
// the last onto the string's own terminator. A format error gives an empty text.
std::string VFormat(const char* format, va_list arguments)
{
    va_list again;
    va_copy(again, arguments);
    int size = std::vsnprintf(nullptr, 0, format, arguments);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return text;
}

} // namespace

CheckContext::CheckContext(PlayerLibrary& library, ReportLog& reports, Player& driver, const MediaCatalog& catalog,
    const Clip& played)
    : lib(library)
    , log(reports)
    , player(driver)
    , media(catalog)
    , clip(played)
{
}

// Leaves by the exception from Throw, so code after a call, such as the return in Position, runs
// only when nothing failed.
void CheckContext::Fail(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Throw(Verdict::Failed, true, format, arguments);
}

void CheckContext::Skip(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Throw(Verdict::Skipped, true, format, arguments);
}

// Differs from Skip only in the libraryFault flag, which is false here: the missing media is the
// reason, not the player library.
void CheckContext::SkipForMedia(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Throw(Verdict::Skipped, false, format, arguments);
}

void CheckContext::Throw(Verdict verdict, bool libraryFault, const char* format, va_list arguments)
{
    std::string text = VFormat(format, arguments);
    va_end(arguments);
    throw CheckOutcome { verdict, text, libraryFault };
}

// Notes add up over a check: "a" and then "b" give "a; b".
void CheckContext::Note(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    m_Note += (m_Note.empty() ? "" : "; ") + VFormat(format, arguments);
    va_end(arguments);
}

std::string CheckContext::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = VFormat(format, arguments);
    va_end(arguments);
    return text;
}

// An empty URL means that the catalog has no such media. The reason goes through "%s" so that a
// percent sign in it is not taken for a conversion. The result is the argument itself and lives no
// longer than it does.
const std::string& CheckContext::Available(const std::string& url)
{
    if (url.empty())
        SkipForMedia("%s", media.Unavailable().c_str());
    return url;
}

// Playing is only the starting point of the check that calls this, so a failure here skips that
// check and leaves the verdict to play_reaches_playing.
void CheckContext::StartPlaying(const std::string& url)
{
    int result = lib.play(url.c_str());
    if (result != 0)
        Skip("could not start: vornstbapi_play returned %d (see play_reaches_playing)", result);
    int seen = 0;
    if (!player.WaitForState(Player::Bit(VORNSTBAPI_STATE_PLAYING), START_BOUND.Seconds(), seen))
        Skip("the player did not reach 'playing' within %s, still '%s' (see play_reaches_playing)",
            START_BOUND.Text().c_str(), VornNames::StateName(seen));
}

void CheckContext::StartPaused()
{
    StartPlaying();
    int result = lib.pause();
    int seen = 0;
    // When pause fails the wait is not made and seen stays 0, hence the separate look at the state
    // for the message.
    bool paused = result == 0 && player.WaitForState(Player::Bit(VORNSTBAPI_STATE_PAUSED), PAUSE_BOUND.Seconds(), seen);
    if (result != 0)
        seen = player.State();
    if (!paused)
        Skip("could not pause: vornstbapi_pause returned %d, state '%s' (see pause_reaches_paused)", result,
            VornNames::StateName(seen));
}

// Returns an empty string when all four calls worked, else a text on the first that did not; the
// caller decides what that means for its verdict.
std::string CheckContext::PlayPauseResumeStop()
{
    struct Step {
        const char* call;
        std::function<int()> make;
        int wanted;
    };
    const Step steps[] = {
        { "vornstbapi_play", [this] { return lib.play(clip.url.c_str()); }, VORNSTBAPI_STATE_PLAYING },
        { "vornstbapi_pause", [this] { return lib.pause(); }, VORNSTBAPI_STATE_PAUSED },
        { "vornstbapi_resume", [this] { return lib.resume(); }, VORNSTBAPI_STATE_PLAYING },
        { "vornstbapi_stop", [this] { return lib.stop(); }, VORNSTBAPI_STATE_STOPPED },
    };
    for (const Step& step : steps) {
        int result = step.make();
        if (result != 0)
            return Format("%s returned %d", step.call, result);
        int seen = 0;
        // The next call is made only once the player is in the state this one leads to.
        if (!player.WaitForState(Player::Bit(step.wanted), START_BOUND.Seconds(), seen))
            return Format("still '%s' %s after %s", VornNames::StateName(seen), START_BOUND.Text().c_str(), step.call);
    }
    // Reports may still come in after the state is reached, so let them settle before the caller
    // reads the log.
    log.WaitQuiet(SETTLE_BOUND.Seconds(), START_BOUND.Seconds());
    return "";
}

// A failed call and a negative length both give 0, so 0 means that no usable length is known.
int CheckContext::Length()
{
    int seconds = 0;
    if (lib.getLengthInSeconds(&seconds) != 0)
        return 0;
    return std::max(seconds, 0);
}

int CheckContext::Position()
{
    int seconds = 0;
    int result = lib.getPositionInSeconds(&seconds);
    if (result != 0)
        Fail("vornstbapi_getPositionInSeconds returned %d while '%s'", result, VornNames::StateName(player.State()));
    return seconds;
}

// Waits in slices of at most 10 ms and asks for the player's state between them. The log is
// searched before the deadline is tested, so even 0 seconds gets one look, and a match in the last
// slice still counts. Returns the report's index in the log, or -1.
long CheckContext::WaitForReport(std::size_t mark, const ReportLog::Match& match, double seconds)
{
    double deadline = log.Now() + seconds;
    for (;;) {
        // Time passes between the deadline test and this line, so the rest is held at 0 or above.
        long found = log.WaitFor(mark, match, std::min(POLL_SECONDS, std::max(0.0, deadline - log.Now())));
        if (found >= 0)
            return found;
        if (log.Now() >= deadline)
            return -1;
        player.State();
    }
}

// On false, found and index keep what they held.
bool CheckContext::AwaitReport(std::size_t mark, const ReportLog::Match& match, double seconds, Report& found,
    std::size_t& index)
{
    long at = WaitForReport(mark, match, seconds);
    if (at < 0)
        return false;
    index = static_cast<std::size_t>(at);
    found = log.Since(index).front();
    return true;
}

// Does not end early, whatever state it sees.
void CheckContext::Watch(double seconds)
{
    double deadline = log.Now() + seconds;
    while (log.Now() < deadline) {
        player.State();
        log.Nap(POLL_SECONDS);
    }
}

// start must be a time from log.Now(). With a start of 100.0 and a bound of 3.0 unscaled, 1.0 is
// left at 102.0 and 0 from 103.0 on. Several waits can so share one bound.
double CheckContext::Remaining(double start, const Bound& bound) const
{
    return std::max(0.0, start + bound.Seconds() - log.Now());
}

std::string CheckContext::Describe(const std::vector<Report>& reports)
{
    if (reports.empty())
        return "none";
    std::string text;
    // Of 15 reports 12 are written out, followed by "and 3 more".
    std::size_t shown = std::min(reports.size(), REPORTS_SHOWN);
    for (std::size_t index = 0; index < shown; ++index) {
        const Report& report = reports[index];
        if (!text.empty())
            text += ", ";
        text += std::string("'") + VornNames::StateName(report.previous) + "' -> '" + VornNames::StateName(report.next)
            + "'";
        if (report.event != VORNSTBAPI_EVENT_NONE)
            text += std::string(" (") + VornNames::EventName(report.event) + ")";
    }
    if (shown < reports.size())
        text += Format(" and %zu more", reports.size() - shown);
    return text;
}

// Tests whether the reports can form one path between the two states by counting: each state must
// be left as often as it is entered. The order of the reports plays no part, so a shuffled log
// passes as well.
std::string CheckContext::Unbalanced(const std::vector<Report>& reports, int from, int to)
{
    std::map<int, int> left;
    for (const Report& report : reports) {
        ++left[report.previous];
        --left[report.next];
    }
    // An imagined step from the end back to the start closes the path, so that every count should
    // be 0. From stopped to paused by way of playing, the reports leave stopped at 1 and paused at
    // -1, and these two lines bring both to 0.
    ++left[to];
    --left[from];
    // The map is sorted by state number, so the lowest state out of balance is the one named.
    for (const auto& [state, surplus] : left) {
        if (surplus > 0)
            return Format("'%s' was left %d time(s) more than entered", VornNames::StateName(state), surplus);
        if (surplus < 0)
            return Format("'%s' was entered %d time(s) more than left", VornNames::StateName(state), -surplus);
    }
    return "";
}
