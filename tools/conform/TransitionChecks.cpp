// SPDX-License-Identifier: MIT
// Play, stop, pause, resume and seek: each reaches its state, in the state
// read and in a report, within the bound the plug-in allows.
#include "CheckList.h"
#include "PlayerNames.h"
#include "VornNames.h"

namespace {

const int STOPPED = Player::Bit(VORNSTBAPI_STATE_STOPPED);
const int PLAYING = Player::Bit(VORNSTBAPI_STATE_PLAYING);
const int PAUSED = Player::Bit(VORNSTBAPI_STATE_PAUSED);
// Where the plug-in's Resume counts as done.
const int RESUMED = PLAYING | Player::Bit(VORNSTBAPI_STATE_SEEKING) | Player::Bit(VORNSTBAPI_STATE_BUFFERING);
const int ANY_BUT_STOPPED = 0x1FE & ~STOPPED;

bool NextIs(const Report& report, int state)
{
    return report.next == state;
}

// A transition call that must return 0, after which the state read must be
// in `wanted` and a report must bring `reported`, both within `bound`.
void ExpectTransition(CheckContext& c, const char* call, int result, int wanted, int reported, const Bound& bound,
    std::size_t mark)
{
    double start = c.log.Now();
    if (result != 0)
        c.Fail("%s returned %d", call, result);
    int seen = 0;
    if (!c.player.WaitForState(wanted, bound.Seconds(), seen))
        c.Fail("still '%s' %s after %s returned 0", VornNames::StateName(seen), bound.Text().c_str(), call);
    if (c.WaitForReport(
            mark, [=](const Report& r) { return NextIs(r, reported); }, c.Remaining(start, bound))
        < 0)
        c.Fail("the state reads '%s' but no report brought '%s' within %s of %s; reports: %s",
            VornNames::StateName(seen), VornNames::StateName(reported), bound.Text().c_str(), call,
            CheckContext::Describe(c.log.Since(mark)).c_str());
}

// The plug-in's Stop waits 3 s; it then tries again, but the element
// being destroyed has gone by then.
const Bound STOP_BOUND(3.0);

void StopReachesStopped(CheckContext& c)
{
    c.StartPlaying();
    std::size_t mark = c.log.Mark();
    ExpectTransition(c, "vornstbapi_stop()", c.lib.stop(), STOPPED, VORNSTBAPI_STATE_STOPPED, STOP_BOUND, mark);
    // The plug-in takes a deinitialization with any event but "external
    // action" for the end of the media and tells the browser so.
    for (const Report& report : c.log.Since(mark)) {
        if (report.next == VORNSTBAPI_STATE_DEINITIALIZING && report.event != VORNSTBAPI_EVENT_EXTERNAL_ACTION)
            c.Fail("the stop was reported as %s, not with 'external action': the plug-in would report the end of "
                   "the media to the browser",
                PlayerNames::Report(report.previous, report.next, report.event).c_str());
    }
}

// The plug-in's Play waits 3 s for the player to leave stopped; reaching
// playing may take longer on a slow box or network.
const Bound PLAY_LEAVES_STOPPED_BOUND(3.0);
const Bound PLAY_REACHES_PLAYING_BOUND(10.0);

void PlayReachesPlaying(CheckContext& c)
{
    std::size_t mark = c.log.Mark();
    double start = c.log.Now();
    int result = c.lib.play(c.clip.url.c_str());
    if (result != 0)
        c.Fail("vornstbapi_play returned %d", result);
    int seen = 0;
    if (!c.player.WaitForState(ANY_BUT_STOPPED, PLAY_LEAVES_STOPPED_BOUND.Seconds(), seen))
        c.Fail("still '%s' %s after vornstbapi_play returned 0: the plug-in's Play gives up then",
            VornNames::StateName(seen), PLAY_LEAVES_STOPPED_BOUND.Text().c_str());
    long playing = c.WaitForReport(
        mark, [](const Report& r) { return NextIs(r, VORNSTBAPI_STATE_PLAYING); },
        c.Remaining(start, PLAY_REACHES_PLAYING_BOUND));
    std::vector<Report> reports = c.log.Since(mark);
    if (playing < 0)
        c.Fail("no report brought 'playing' within %s; reports: %s", PLAY_REACHES_PLAYING_BOUND.Text().c_str(),
            CheckContext::Describe(reports).c_str());
    // The plug-in applies the window, speed and volume at this report.
    for (std::size_t index = 0; index + mark < static_cast<std::size_t>(playing); ++index) {
        const Report& report = reports[index];
        if (report.previous == VORNSTBAPI_STATE_INITIALIZING && report.next == VORNSTBAPI_STATE_BUFFERING)
            return;
    }
    c.Fail("'playing' came without 'initializing' -> 'buffering', where the plug-in applies the window, speed and "
           "volume; reports: %s",
        CheckContext::Describe(reports).c_str());
}

// The plug-in's Pause waits 3 s.
const Bound PAUSE_BOUND(3.0);

void PauseReachesPaused(CheckContext& c)
{
    c.StartPlaying();
    std::size_t mark = c.log.Mark();
    ExpectTransition(c, "vornstbapi_pause()", c.lib.pause(), PAUSED, VORNSTBAPI_STATE_PAUSED, PAUSE_BOUND, mark);
}

// The plug-in's Resume waits 3 s for playing, seeking or buffering.
const Bound RESUME_BOUND(3.0);

void ResumeReachesPlaying(CheckContext& c)
{
    c.StartPaused();
    std::size_t mark = c.log.Mark();
    ExpectTransition(c, "vornstbapi_resume()", c.lib.resume(), RESUMED, VORNSTBAPI_STATE_PLAYING, RESUME_BOUND, mark);
}

// The plug-in tells the browser a seek completed at the next 'playing'; a
// browser shows a spinner meanwhile, so the 3 s of the transitions apply.
const Bound SEEK_BOUND(3.0);
// Whole seconds either side of the target, for players that seek to a key frame.
const int SEEK_TOLERANCE_SECONDS = 2;

void SeekGoesThroughSeeking(CheckContext& c)
{
    c.StartPlaying();
    int length = c.Length();
    if (length <= 2)
        c.SkipForMedia("the player gives no length to seek in (see length_known_once_playing)");
    int target = length / 2;
    std::size_t mark = c.log.Mark();
    double start = c.log.Now();
    int result = c.lib.setPositionInSeconds(target);
    if (result != 0)
        c.Fail("vornstbapi_setPositionInSeconds(%d) returned %d while playing", target, result);
    long seeking = c.WaitForReport(
        mark, [](const Report& r) { return NextIs(r, VORNSTBAPI_STATE_SEEKING); }, SEEK_BOUND.Seconds());
    if (seeking < 0)
        c.Fail("no report brought 'seeking' within %s of vornstbapi_setPositionInSeconds(%d); reports: %s",
            SEEK_BOUND.Text().c_str(), target, CheckContext::Describe(c.log.Since(mark)).c_str());
    long playing = c.WaitForReport(
        static_cast<std::size_t>(seeking) + 1, [](const Report& r) { return NextIs(r, VORNSTBAPI_STATE_PLAYING); },
        c.Remaining(start, SEEK_BOUND));
    if (playing < 0)
        c.Fail("no report brought 'playing' back within %s of the seek: the plug-in reports the seek complete "
               "only then; reports: %s",
            SEEK_BOUND.Text().c_str(), CheckContext::Describe(c.log.Since(mark)).c_str());
    double played = (c.log.Now() - start) * c.media.Pace();
    int position = c.Position();
    if (position < target - SEEK_TOLERANCE_SECONDS || position > target + SEEK_TOLERANCE_SECONDS + played)
        c.Fail("at %d s after seeking to %d s", position, target);
}

} // namespace

std::vector<Check> TransitionChecks()
{
    return {
        { "stop_reaches_stopped",
            "a stop while playing reaches stopped within the plug-in's 3 s, reported as an "
            "external action",
            StopReachesStopped, true, STUCK_SECONDS },
        { "play_reaches_playing",
            "play from stopped leaves stopped within 3 s and reports initializing -> "
            "buffering, then playing",
            PlayReachesPlaying, true, STUCK_SECONDS },
        { "pause_reaches_paused", "a pause while playing reaches paused within 3 s", PauseReachesPaused, true,
            STUCK_SECONDS },
        { "resume_reaches_playing", "a resume while paused plays again within 3 s", ResumeReachesPlaying, true,
            STUCK_SECONDS },
        { "seek_goes_through_seeking",
            "a seek while playing reports seeking, then playing at the new position, "
            "within 3 s",
            SeekGoesThroughSeeking, true, STUCK_SECONDS },
    };
}
