// SPDX-License-Identifier: MIT
// The reports: the thread they come on, their order, their agreement with
// the state read, and the bounds of registration.
#include "CheckList.h"
#include "PlayerNames.h"
#include "VornNames.h"

#include <thread>

namespace {

const int STOPPED = Player::Bit(VORNSTBAPI_STATE_STOPPED);
const int PLAYING = Player::Bit(VORNSTBAPI_STATE_PLAYING);
const int PAUSED = Player::Bit(VORNSTBAPI_STATE_PAUSED);
// Generous waits for the states these checks pass through on the way.
const Bound STATE_BOUND(10.0);

std::vector<Report> CycleReports(CheckContext& c)
{
    std::size_t mark = c.log.Mark();
    std::string stuck = c.PlayPauseResumeStop();
    if (!stuck.empty())
        c.Skip("the player did not go through play, pause, resume and stop: %s (see the transition checks)",
            stuck.c_str());
    std::vector<Report> reports = c.log.Since(mark);
    if (reports.empty())
        c.Fail("no report at all through play, pause, resume and stop");
    return reports;
}

// The plug-in's callback only queues a report for its own thread; a
// report on a thread that calls the library would run into the plug-in's
// locks held by that very call.
void ReportsOnAThreadOfTheirOwn(CheckContext& c)
{
    std::vector<Report> reports = CycleReports(c);
    std::thread::id first = reports.front().thread;
    for (const Report& report : reports) {
        if (c.log.IsCaller(report.thread))
            c.Fail("the report %s came on a thread that calls the library, inside its call",
                PlayerNames::Report(report.previous, report.next, report.event).c_str());
        if (report.thread != first)
            c.Fail("the report %s came on another thread than the first report",
                PlayerNames::Report(report.previous, report.next, report.event).c_str());
    }
}

// The plug-in reacts to each (previous, next) pair; a report out of order
// makes it act on a state the player is not in.
void ReportsInOrder(CheckContext& c)
{
    int last = c.player.State();
    std::vector<Report> reports = CycleReports(c);
    for (std::size_t index = 0; index < reports.size(); ++index) {
        const Report& report = reports[index];
        if (report.previous != last)
            c.Fail("report %zu, %s, does not follow the one before, which brought '%s'; reports: %s", index + 1,
                PlayerNames::Report(report.previous, report.next, report.event).c_str(), VornNames::StateName(last),
                CheckContext::Describe(reports).c_str());
        last = report.next;
    }
}

// No report for this long: the reports have settled.
const Bound SETTLE_BOUND(0.3);

void ExpectStateMatchesLastReport(CheckContext& c, const char* after)
{
    c.log.WaitQuiet(SETTLE_BOUND.Seconds(), STATE_BOUND.Seconds());
    int state = c.player.State();
    std::vector<Report> reports = c.log.Since(0);
    if (reports.empty())
        c.Fail("no report at all after %s", after);
    const Report& last = reports.back();
    if (last.next != state)
        c.Fail("after %s the state reads '%s' but the last report was %s", after, VornNames::StateName(state),
            PlayerNames::Report(last.previous, last.next, last.event).c_str());
}

void StateReadAgreesWithReports(CheckContext& c)
{
    c.StartPlaying();
    ExpectStateMatchesLastReport(c, "playing began");
    c.lib.pause();
    if (!c.player.WaitForState(PAUSED, STATE_BOUND.Seconds()))
        c.Skip("could not pause (see pause_reaches_paused)");
    ExpectStateMatchesLastReport(c, "the pause");
    c.lib.stop();
    if (!c.player.WaitForState(STOPPED, STATE_BOUND.Seconds()))
        c.Skip("could not stop (see stop_reaches_stopped)");
    ExpectStateMatchesLastReport(c, "the stop");
}

// How long reports are watched for after the player has come to rest.
const Bound LATE_REPORT_BOUND(0.5);

void ExpectRegistered(CheckContext& c)
{
    int result = c.log.Register(c.lib);
    if (result != 0)
        c.Fail("registering the callback again returned %d", result);
}

void ExpectUnregistered(CheckContext& c)
{
    int result = c.log.Unregister(c.lib);
    if (result != 0)
        c.Fail("vornstbapi_setPlaybackEventCallback(NULL) returned %d", result);
}

void StartClip(CheckContext& c)
{
    int result = c.lib.play(c.clip.url.c_str());
    if (result != 0)
        c.Skip("could not start: vornstbapi_play returned %d (see play_reaches_playing)", result);
}

// Lets the started clip reach playing, stops it, and watches for reports
// that come late.
void PlayThroughToStopped(CheckContext& c)
{
    if (!c.player.WaitForState(PLAYING, STATE_BOUND.Seconds()))
        c.Skip("the player did not reach 'playing' (see play_reaches_playing)");
    c.lib.stop();
    if (!c.player.WaitForState(STOPPED, STATE_BOUND.Seconds()))
        c.Skip("the player did not stop (see stop_reaches_stopped)");
    c.Watch(LATE_REPORT_BOUND.Seconds());
}

// The plug-in unregisters when its last element goes; a report after that
// runs code that is being torn down.
void NoReportAfterUnregistration(CheckContext& c)
{
    std::size_t mark = c.log.Mark();
    StartClip(c);
    // Unregistered at once, while the start's reports are still to come.
    ExpectUnregistered(c);
    PlayThroughToStopped(c);
    for (const Report& report : c.log.Since(mark)) {
        if (report.afterUnregistration)
            c.Fail("the report %s came after vornstbapi_setPlaybackEventCallback(NULL) had returned",
                PlayerNames::Report(report.previous, report.next, report.event).c_str());
    }
    ExpectRegistered(c);
}

// A change made while nobody listened must not be reported to the next
// registration: the plug-in would react to a playback that is over.
void NoReportFromBeforeRegistration(CheckContext& c)
{
    ExpectUnregistered(c);
    StartClip(c);
    PlayThroughToStopped(c);
    std::size_t mark = c.log.Mark();
    ExpectRegistered(c);
    c.Watch(LATE_REPORT_BOUND.Seconds());
    std::vector<Report> reports = c.log.Since(mark);
    if (!reports.empty())
        c.Fail("after registering, with the player stopped and idle, came %s: changes from before the "
               "registration",
            CheckContext::Describe(reports).c_str());
}

} // namespace

std::vector<Check> ReportChecks()
{
    return {
        { "reports_on_a_thread_of_their_own",
            "every report comes on one thread of the library's, never inside a "
            "call",
            ReportsOnAThreadOfTheirOwn, true, STUCK_SECONDS },
        { "reports_in_order", "each report's previous state is the state the report before brought", ReportsInOrder,
            true, STUCK_SECONDS },
        { "state_read_agrees_with_reports",
            "once reports settle, vornstbapi_getPlaybackState gives the state the "
            "last report brought",
            StateReadAgreesWithReports, true, STUCK_SECONDS },
        { "no_report_after_unregistration",
            "once vornstbapi_setPlaybackEventCallback(NULL) has returned, the "
            "callback is not called again",
            NoReportAfterUnregistration, true, STUCK_SECONDS },
        { "no_report_from_before_registration", "a registration is not told of changes made before it",
            NoReportFromBeforeRegistration, true, STUCK_SECONDS },
    };
}
