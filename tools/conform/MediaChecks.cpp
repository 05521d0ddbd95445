// SPDX-License-Identifier: MIT
// The media as the browser sees it through the plug-in: its length, the
// position as it plays, its end, and a URL that cannot be opened.
#include "CheckList.h"
#include "PlayerNames.h"
#include "VornNames.h"

#include <cmath>

namespace {

bool NextIs(const Report& report, int state)
{
    return report.next == state;
}

// The plug-in raises "duration change" at the first 'playing' and the
// browser asks for the length right then; allow a little longer.
const Bound LENGTH_BOUND(1.0);
// A player may round the length either way.
const int LENGTH_TOLERANCE_SECONDS = 1;

// Polls for the length from the moment StartPlaying returns, then compares it with the clip's
// known length. How the length was announced only affects the closing note, never the verdict.
void LengthKnownOncePlaying(CheckContext& c)
{
    // Marked before the start, so that a description change reported while the clip is still
    // starting is found by the loop at the end.
    std::size_t mark = c.log.Mark();
    c.StartPlaying();
    double start = c.log.Now();
    int length = 0;
    int result = 0;
    // A result of 0 with a length of 0 or less counts as not known yet. The clock is looked at
    // only after a failed reading, so the length is read at least once.
    while ((result = c.lib.getLengthInSeconds(&length)) != 0 || length <= 0) {
        if (c.log.Now() - start >= LENGTH_BOUND.Seconds())
            break;
        c.log.Nap(0.01);
    }
    if (result != 0 || length <= 0) {
        // Preset to 1, so that only a player that answers 0 itself is let off; if hasLength fails,
        // the missing length counts as a failure.
        int hasLength = 1;
        if (c.lib.hasLength(&hasLength) == 0 && hasLength == 0)
            c.SkipForMedia("the player says the media has no length (a live stream?)");
        c.Fail("no length within %s of 'playing': vornstbapi_getLengthInSeconds returned %d with %d",
            LENGTH_BOUND.Text().c_str(), result, length);
    }
    // A lengthSeconds of 0 means the length is unknown beforehand, and any positive answer passes.
    // For a 20-second clip, 19 to 21 are accepted.
    if (c.clip.lengthSeconds > 0 && std::abs(length - c.clip.lengthSeconds) > LENGTH_TOLERANCE_SECONDS)
        c.Fail("length %d s; the clip lasts %d s", length, c.clip.lengthSeconds);
    for (const Report& report : c.log.Since(mark)) {
        if (report.event == VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED) {
            c.Note("%d s, announced by %s", length,
                PlayerNames::Report(report.previous, report.next, report.event).c_str());
            return;
        }
    }
    c.Note("%d s, readable once playing", length);
}

// The position is measured over this much media, long enough for whole
// seconds to tell 10% apart.
const double MEASURED_MEDIA_SECONDS = 8.0;
// Whole-second positions are off by up to one either way, plus drift.
const double ADVANCE_TOLERANCE_SECONDS = 1.5;
const double ADVANCE_TOLERANCE_SHARE = 0.1;
// A change of speed may take this long to show (a trick mode starting).
const Bound SPEED_SETTLE_BOUND(0.5);
// Real seconds, not media seconds: at a pace of 10 the media moves half a second between two
// samples.
const double SAMPLE_SECONDS = 0.05;

// Compares the media seconds gained with those the clock predicts. Speed is in 256ths of normal,
// so 256 is normal and 512 is double.
void ExpectAdvanceAtSpeed(CheckContext& c, int speed)
{
    c.StartPlaying();
    // At normal speed setSpeed is not called at all, so that check does not depend on it.
    if (speed != 256) {
        int result = c.lib.setSpeed(speed);
        if (result != 0)
            c.Fail("vornstbapi_setSpeed(%d) returned %d while playing", speed, result);
        c.Watch(SPEED_SETTLE_BOUND.Seconds());
    }
    // Media seconds per real second. At pace 1 and speed 512 the rate is 2 and the window 4 s; at
    // pace 10 and speed 256 the rate is 10 and the window 0.8 s.
    double rate = c.media.Pace() * speed / 256.0;
    double window = MEASURED_MEDIA_SECONDS / rate;
    // The clock is read just before the position, here and in the loop, so the time a reading
    // takes shifts both ends alike.
    double firstTime = c.log.Now();
    int first = c.Position();
    int last = first;
    double lastTime = firstTime;
    while (lastTime - firstTime < window) {
        c.log.Nap(SAMPLE_SECONDS);
        // Checked before each position is judged, so that a pause, buffering or an early end is
        // named as such instead of showing up as a slow position.
        int state = c.player.State();
        if (state != VORNSTBAPI_STATE_PLAYING)
            c.Fail("the player went '%s' while its position was measured at %d s", VornNames::StateName(state), last);
        double now = c.log.Now();
        int position = c.Position();
        // Equal readings are normal, since positions are whole seconds and samples come more
        // often; only a smaller one fails.
        if (position < last)
            c.Fail("the position went back from %d s to %d s while playing forwards at speed %d", last, position,
                speed);
        last = position;
        lastTime = now;
    }
    // Uses the time actually measured, because the last sample falls somewhat after the window's
    // end.
    double expected = (lastTime - firstTime) * rate;
    double advanced = last - first;
    // For 8 s expected this gives 1.5 + 0.8 = 2.3 s, so whole-second advances from 6 to 10 pass.
    double tolerance = ADVANCE_TOLERANCE_SECONDS + ADVANCE_TOLERANCE_SHARE * expected;
    if (std::fabs(advanced - expected) > tolerance)
        c.Fail("advanced %.0f s in %.2f s at speed %d; expected %.1f s, give or take %.1f s", advanced,
            lastTime - firstTime, speed, expected, tolerance);
    c.Note("%.0f s of media in %.2f s", advanced, lastTime - firstTime);
}

void PositionAdvancesAtNormalSpeed(CheckContext& c)
{
    ExpectAdvanceAtSpeed(c, 256);
}

void PositionAdvancesAtDoubleSpeed(CheckContext& c)
{
    ExpectAdvanceAtSpeed(c, 512);
}

// The end is looked for this close to the end of the media, after a seek.
const int NEAR_END_SECONDS = 3;
// Played through when the player does not seek near the end.
const double LONGEST_PLAY_TO_THE_END_SECONDS = 30.0;
// From the end of the media to each report of the end.
const Bound END_BOUND(10.0);

// Seeks to a few seconds before the end when the player can; the position then.
int NearTheEnd(CheckContext& c, int length)
{
    // Also keeps the seek target above zero for clips of 3 seconds or less, which are simply
    // played out.
    if (length - c.Position() <= NEAR_END_SECONDS)
        return c.Position();
    std::size_t mark = c.log.Mark();
    // A refused seek is no failure here: the caller decides from the position whether the rest is
    // short enough to play. For a 20-second clip the target is 17.
    if (c.lib.setPositionInSeconds(length - NEAR_END_SECONDS) == 0)
        c.WaitForReport(
            mark, [](const Report& r) { return NextIs(r, VORNSTBAPI_STATE_PLAYING); }, END_BOUND.Seconds());
    // Read again, since the seek may have been refused or have landed elsewhere.
    return c.Position();
}

// Matches the wrong endings too, so that a player that leaves out 'finished' is caught at its
// first such report instead of at the timeout.
bool EndsOrStops(const Report& report)
{
    return report.next == VORNSTBAPI_STATE_FINISHED || report.next == VORNSTBAPI_STATE_DEINITIALIZING
        || report.next == VORNSTBAPI_STATE_STOPPED;
}

// Follows the end through three waits. Each later wait starts one past the report matched before
// it, which is what enforces the order.
void EndOfMediaReported(CheckContext& c)
{
    c.StartPlaying();
    int length = c.Length();
    if (length <= 0)
        c.SkipForMedia("the player gives no length, so no end to wait for (see length_known_once_playing)");
    int position = NearTheEnd(c, length);
    // Turns media seconds into real ones: 3 s left at a pace of 10 take 0.3 s.
    double toTheEnd = (length - position) / c.media.Pace();
    if (toTheEnd > LONGEST_PLAY_TO_THE_END_SECONDS)
        c.Skip("the player would not seek near the end and %.0f s are left to play", toTheEnd);
    std::size_t mark = c.log.Mark();
    std::size_t index = 0;
    Report report {};
    if (!c.AwaitReport(mark, EndsOrStops, END_BOUND.Plus(toTheEnd), report, index))
        c.Fail("no end within %.1f s from %d s of %d s; reports: %s", END_BOUND.Plus(toTheEnd), position, length,
            CheckContext::Describe(c.log.Since(mark)).c_str());
    if (report.next != VORNSTBAPI_STATE_FINISHED)
        c.Fail("the end came as %s without 'finished' first; reports: %s",
            PlayerNames::Report(report.previous, report.next, report.event).c_str(),
            CheckContext::Describe(c.log.Since(mark)).c_str());
    // Repeated 'finished' reports are passed over; the first report of another state is the one
    // judged next.
    if (!c.AwaitReport(
            index + 1, [](const Report& r) { return !NextIs(r, VORNSTBAPI_STATE_FINISHED); }, END_BOUND.Seconds(),
            report, index))
        c.Fail("'finished' but nothing after it within %s", END_BOUND.Text().c_str());
    if (report.next != VORNSTBAPI_STATE_DEINITIALIZING || report.event != VORNSTBAPI_EVENT_END_OF_MEDIA)
        c.Fail("after 'finished' came %s: the plug-in tells the browser the playback ended at 'deinitializing' with "
               "'end of media'",
            PlayerNames::Report(report.previous, report.next, report.event).c_str());
    // Other reports on the way to 'stopped' are tolerated.
    if (!c.AwaitReport(
            index + 1, [](const Report& r) { return NextIs(r, VORNSTBAPI_STATE_STOPPED); }, END_BOUND.Seconds(), report,
            index))
        c.Fail("no 'stopped' within %s of the end; reports: %s", END_BOUND.Text().c_str(),
            CheckContext::Describe(c.log.Since(mark)).c_str());
}

// An open that fails may take as long as one that succeeds.
const Bound ERROR_BOUND(10.0);

// Includes 'playing' and 'stopped', so that a URL that opens after all, or stops without an error,
// fails without waiting out the bound.
bool EndsOrPlays(const Report& report)
{
    return report.next == VORNSTBAPI_STATE_DEINITIALIZING || report.next == VORNSTBAPI_STATE_PLAYING
        || report.next == VORNSTBAPI_STATE_STOPPED;
}

// Accepts two outcomes: play refuses the URL itself, or it returns 0 and the error arrives later
// as a report.
void UnopenableUrlReportsAnError(CheckContext& c)
{
    const std::string& url = c.media.UnopenableUrl();
    std::size_t mark = c.log.Mark();
    int result = c.lib.play(url.c_str());
    if (result != 0) {
        c.Note("refused at once with %d", result);
        return;
    }
    std::size_t index = 0;
    Report failed {};
    if (!c.AwaitReport(mark, EndsOrPlays, ERROR_BOUND.Seconds(), failed, index))
        c.Fail("no 'deinitializing' within %s of playing %s; reports: %s", ERROR_BOUND.Text().c_str(), url.c_str(),
            CheckContext::Describe(c.log.Since(mark)).c_str());
    if (failed.next != VORNSTBAPI_STATE_DEINITIALIZING || !PlayerNames::IsError(failed.event))
        c.Fail("%s came as %s, not as 'deinitializing' with an error event", url.c_str(),
            PlayerNames::Report(failed.previous, failed.next, failed.event).c_str());
    // Kept apart from `failed`, whose event the closing note still needs.
    Report stopped {};
    if (!c.AwaitReport(
            index + 1, [](const Report& r) { return NextIs(r, VORNSTBAPI_STATE_STOPPED); }, ERROR_BOUND.Seconds(),
            stopped, index))
        c.Fail("no 'stopped' within %s of the error", ERROR_BOUND.Text().c_str());
    c.Note("'%s'", VornNames::EventName(failed.event));
}

} // namespace

// The flag after each function is true for the checks that begin with StartPlaying and false for
// the one that plays its own URL. Skip messages refer to checks by these names, so a renamed check
// needs its mentions changed too.
std::vector<Check> MediaChecks()
{
    return {
        { "length_known_once_playing", "the length is readable within 1 s of the first playing, and right",
            LengthKnownOncePlaying, true, STUCK_SECONDS },
        { "position_advances_at_normal_speed", "the position follows the clock within 10% and never goes back",
            PositionAdvancesAtNormalSpeed, true, STUCK_SECONDS },
        { "position_advances_at_double_speed", "at speed 512 the position runs twice as fast, never back",
            PositionAdvancesAtDoubleSpeed, true, STUCK_SECONDS },
        { "end_of_media_reported",
            "the end comes as finished, then deinitializing with 'end of media', then "
            "stopped",
            EndOfMediaReported, true, STUCK_SECONDS },
        { "unopenable_url_reports_an_error",
            "a URL that cannot be opened ends in deinitializing with an error "
            "event, then stopped",
            UnopenableUrlReportsAnError, false, STUCK_SECONDS },
    };
}
