// SPDX-License-Identifier: MIT
// The controller's reaction to the player's reports: what it applies, what
// it raises, and how it keeps the player where the browser wants it.
#include <cmath>

#include "PlaybackTest.h"

namespace {

TEST_F(PlaybackTest, StartAppliesWindowRateAndVolumeThenRaisesTheStartEvents)
{
    PlaybackController& controller = ControllerWithRecorder();
    OVB_Rect window = { 10, 20, 300, 400 };
    OVB_Rect clip = { 1, 2, 3, 4 };
    // False means that the player did not take the window now, not that it is lost: the same
    // rectangle is applied once the player buffers.
    EXPECT_FALSE(controller.SetPlaybackWindow(window, clip)) << "the stopped player took the window";
    controller.SetPlaybackRate(2.0);
    controller.SetVolume(0.5);
    controller.Play();
    m_Player.ClearCalls();

    Report(VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_INITIALIZING);
    EXPECT_EQ(CallList {}, m_Player.CallsExceptStateReads());
    Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
    // The step to buffering is where the stored settings go out. Rate 2.0 becomes speed 512, that
    // is 256 for normal speed, and volume 0.5 becomes 50 on a percent scale. The clip call carries
    // the window's numbers too.
    EXPECT_EQ((CallList { "vornstbapi_setWindowRect(10, 20, 300, 400)", "vornstbapi_setClipRect(10, 20, 300, 400)",
                  "vornstbapi_setSpeed(512)", "vornstbapi_setVolume(50)" }),
        m_Player.CallsExceptStateReads());
    EXPECT_EQ(EventList {}, m_Events.Events());

    m_Player.ClearCalls();
    Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
    EXPECT_EQ((EventList { RESIZE, DURATION, SEEKED }), m_Events.Events());
    // The first "playing" of a playback is also the moment at which the controller asks whether
    // the media can be paused.
    EXPECT_EQ(CallList { "vornstbapi_canPause()" }, m_Player.CallsExceptStateReads());

    m_Player.ClearCalls();
    // The recorder is deliberately not cleared: the list must still hold the three events of the
    // first start. The settings are not sent again either, and canPause is not asked twice.
    Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_BUFFERING);
    Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
    EXPECT_EQ((EventList { RESIZE, DURATION, SEEKED }), m_Events.Events()) << "the same playback playing again";
    EXPECT_EQ(CallList {}, m_Player.CallsExceptStateReads());
}

TEST_F(PlaybackTest, WindowGoesToThePlayerAtOnceWhileItShowsVideo)
{
    OVB_Rect window = { 10, 20, 300, 400 };
    OVB_Rect clip = { 1, 2, 3, 4 };
    PlaybackController& controller = Controller();
    // Paused counts as showing video, so the same call that returns false on a stopped player
    // returns true here and reaches the player.
    m_Player.SetState(VORNSTBAPI_STATE_PAUSED);
    m_Player.ClearCalls();

    EXPECT_TRUE(controller.SetPlaybackWindow(window, clip));
    EXPECT_EQ((CallList { "vornstbapi_setWindowRect(10, 20, 300, 400)", "vornstbapi_setClipRect(10, 20, 300, 400)" }),
        m_Player.CallsExceptStateReads());
}

// One report as the player makes it: the state it left, the state it entered and the event that
// came with the change.
struct Triple {
    int previous;
    int next;
    int event;
};

// The fields are plain ints so that a case can hold any number; the casts are needed for the
// controller's own functions that name states and events.
void PrintTo(const Triple& triple, std::ostream* out)
{
    *out << PlaybackController::VornPlaybackStateString(static_cast<vornstbapi_playbackState>(triple.previous))
         << " -> " << PlaybackController::VornPlaybackStateString(static_cast<vornstbapi_playbackState>(triple.next))
         << ", " << PlaybackController::VornPlaybackEventString(static_cast<vornstbapi_playbackEvent>(triple.event));
}

class IgnoredReportTest : public PlaybackTest, public ::testing::WithParamInterface<Triple> {};

// While playing: neither an event nor a player call, and the play state is
// still playing afterwards (a seek goes to the player, it does not restart
// an ended playback).
TEST_P(IgnoredReportTest, ChangesNothing)
{
    // The playback is started in full first, so its start events and canPause are out of the way
    // and cannot be mistaken for a reaction to the report under test.
    ControllerWithRecorder().Play();
    ReportStart();
    m_Events.Clear();
    m_Player.ClearCalls();

    Report(GetParam().previous, GetParam().next, GetParam().event);
    EXPECT_EQ(EventList {}, m_Events.Events());
    EXPECT_EQ(CallList {}, m_Player.CallsExceptStateReads());

    // Report left the fake in the state of the case, for example stopped, so it is put back to
    // playing before the seek probes the controller.
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);
    // The seek reveals the play state: a controller that took the playback for ended would call
    // vornstbapi_play here, as PendingPositionTest shows, instead of setting the position.
    Controller().SetPosition(10.0);
    EXPECT_EQ(CallList { "vornstbapi_setPositionInSeconds(10)" }, m_Player.CallsExceptStateReads());
}

// The move to "finished" is among the ignored reports even with the end-of-media event: the
// playback ends for the controller with the move to "deinitializing", which EndingTest covers.
INSTANTIATE_TEST_SUITE_P(Reactions, IgnoredReportTest,
    ::testing::Values(Triple { VORNSTBAPI_STATE_SEEKING, VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_NONE },
        Triple { VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_MEDIA_READ_STALLED },
        Triple { VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_FINISHED, VORNSTBAPI_EVENT_END_OF_MEDIA },
        Triple { VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_EVENT_NONE },
        Triple { VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_SEEKING, VORNSTBAPI_EVENT_NONE },
        Triple { VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_EVENT_NONE },
        Triple { VORNSTBAPI_STATE_PLAYING, 0, VORNSTBAPI_EVENT_ERROR_INTERNAL_ERROR },
        Triple { VORNSTBAPI_STATE_PLAYING, 9, VORNSTBAPI_EVENT_NONE }));

// What one closing event leads to: atTheEnd is raised by the closing report itself, atTheNextStart
// by the playback after it, and asksCanPauseAgain tells whether that playback asks afresh if it
// can be paused.
struct Ending {
    int event;
    EventList atTheEnd;
    EventList atTheNextStart;
    bool asksCanPauseAgain;
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << PlaybackController::VornPlaybackEventString(static_cast<vornstbapi_playbackEvent>(ending.event));
}

class EndingTest : public PlaybackTest, public ::testing::WithParamInterface<Ending> {};

// Only an end the browser did not cause itself is reported, and only then
// does the next playback count as a new start.
TEST_P(EndingTest, EndsThePlaybackAndDecidesWhetherTheNextOneIsNew)
{
    const Ending& ending = GetParam();
    PlaybackController& controller = ControllerWithRecorder();
    controller.SetPlaybackUrl("http://media/a.mp4");
    controller.Play();
    ReportStart();
    m_Events.Clear();

    Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING, ending.event);
    EXPECT_EQ(ending.atTheEnd, m_Events.Events());
    // The play state must have left "playing" after each of these endings, even the one that
    // raises no event, or this pause would succeed.
    EXPECT_FALSE(controller.Pause()) << "a pause after the end";

    // Report left the fake in "deinitializing"; a real player would have gone on to stopped by the
    // time the browser plays again.
    m_Player.SetState(VORNSTBAPI_STATE_STOPPED);
    m_Player.ClearCalls();
    m_Events.Clear();
    EXPECT_TRUE(controller.Play());
    EXPECT_EQ(CallList { "vornstbapi_play(\"http://media/a.mp4\")" }, m_Player.CallsExceptStateReads());
    ReportStart();
    // End of media raises ENDED and then the full start sequence. The external action raises
    // nothing at the end and nothing at the next start, because the browser was never told that
    // the playback ended.
    EXPECT_EQ(ending.atTheNextStart, m_Events.Events());
    EXPECT_EQ(ending.asksCanPauseAgain, m_Player.WasCalled("vornstbapi_canPause"));
}

// A failed read is treated like the end of the media. Only the external action differs, in all
// three expectations.
INSTANTIATE_TEST_SUITE_P(Reactions, EndingTest,
    ::testing::Values(Ending { VORNSTBAPI_EVENT_END_OF_MEDIA, { ENDED }, { RESIZE, DURATION, SEEKED }, true },
        Ending { VORNSTBAPI_EVENT_ERROR_MEDIA_READ_FAILED, { ENDED }, { RESIZE, DURATION, SEEKED }, true },
        Ending { VORNSTBAPI_EVENT_EXTERNAL_ACTION, {}, {}, false }));

// Shares Ending with EndingTest but reads just the event and atTheNextStart; the other two fields
// have no effect here.
class PendingPositionTest : public PlaybackTest, public ::testing::WithParamInterface<Ending> {};

// A seek after the end starts the media again and goes to the position once
// the player plays; the seek is kept for the restart, so it completes at
// once, and the restart's "playing" raises no second "seek complete".
TEST_P(PendingPositionTest, SeekAfterTheEndPlaysAgainThenSeeks)
{
    PlaybackController& controller = ControllerWithRecorder();
    controller.SetPlaybackUrl("http://media/a.mp4");
    controller.Play();
    ReportStart();
    Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING, GetParam().event);
    m_Player.SetState(VORNSTBAPI_STATE_STOPPED);
    m_Player.ClearCalls();
    // Drops the start events and a possible ENDED, so the list checked at the end begins with what
    // the seek raises.
    m_Events.Clear();

    EXPECT_TRUE(controller.SetPosition(30.0));
    // Only the play has gone out so far. The position cannot be set on a player that has not
    // started, so 30 is held back until it reports "playing".
    EXPECT_EQ(CallList { "vornstbapi_play(\"http://media/a.mp4\")" }, m_Player.CallsExceptStateReads());
    ReportStart();
    // CallsTo filters by name because the restart also sends the window, speed and volume again.
    EXPECT_EQ(CallList { "vornstbapi_setPositionInSeconds(30)" }, m_Player.CallsTo("vornstbapi_setPositionInSeconds"));
    // The seek's own completion comes first, then whatever the restart raises. After the end of
    // the media the list is SEEKED, RESIZE, DURATION, SEEKED; after the external action it is a
    // single SEEKED.
    EventList expected { SEEKED };
    expected.insert(expected.end(), GetParam().atTheNextStart.begin(), GetParam().atTheNextStart.end());
    EXPECT_EQ(expected, m_Events.Events());
}

INSTANTIATE_TEST_SUITE_P(Reactions, PendingPositionTest,
    ::testing::Values(Ending { VORNSTBAPI_EVENT_END_OF_MEDIA, { ENDED }, { RESIZE, DURATION, SEEKED }, true },
        Ending { VORNSTBAPI_EVENT_EXTERNAL_ACTION, {}, {}, false }));

TEST_F(PlaybackTest, SeekAfterTheEndSucceedsEvenWhenThePlayerWillNotStart)
{
    Controller().Play();
    ReportStart();
    Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_EVENT_END_OF_MEDIA);
    // From here on the fake refuses to play. It is set after the first playback has started, which
    // still needs a working play.
    m_Player.SetResult("vornstbapi_play", 1001);
    m_Player.SetState(VORNSTBAPI_STATE_STOPPED);
    m_Player.ClearCalls();

    // The result tells that the position was accepted for the restart, not that the restart
    // worked. The play is tried once, and without a "playing" report the position is not sent.
    EXPECT_TRUE(Controller().SetPosition(30.0));
    EXPECT_EQ(1, m_Player.CallCount("vornstbapi_play"));
    EXPECT_FALSE(m_Player.WasCalled("vornstbapi_setPositionInSeconds"));
}

// canPause is the fake's answer to the controller's question; pauseCall and playCall are the
// single player call that each command must then lead to.
struct LiveCase {
    int canPause;
    const char* pauseCall;
    const char* playCall;
};

void PrintTo(const LiveCase& live, std::ostream* out)
{
    *out << "canPause " << live.canPause;
}

class LiveStreamTest : public PlaybackTest, public ::testing::WithParamInterface<LiveCase> {};

// Media the player cannot pause is stopped instead and started again from
// its URL.
TEST_P(LiveStreamTest, PauseAndPlayAgain)
{
    // Must be set before ReportStart, since the controller asks once, at the first "playing", and
    // goes by that answer afterwards.
    m_Player.SetCanPause(GetParam().canPause);
    PlaybackController& controller = Controller();
    controller.SetPlaybackUrl("http://live/channel");
    controller.Play();
    ReportStart();
    m_Player.ClearCalls();

    EXPECT_TRUE(controller.Pause());
    EXPECT_EQ(CallList { GetParam().pauseCall }, m_Player.CallsExceptStateReads());
    m_Player.ClearCalls();
    // Play has to match how the pause was done: after a real pause it resumes, after a stop there
    // is nothing to resume and the URL is played anew.
    EXPECT_TRUE(controller.Play());
    EXPECT_EQ(CallList { GetParam().playCall }, m_Player.CallsExceptStateReads());
}

INSTANTIATE_TEST_SUITE_P(Reactions, LiveStreamTest,
    ::testing::Values(LiveCase { 0, "vornstbapi_stop()", "vornstbapi_play(\"http://live/channel\")" },
        LiveCase { 1, "vornstbapi_pause()", "vornstbapi_resume()" }));

TEST_F(PlaybackTest, EveryStartFromIdleForgetsThatTheLastMediaWasLive)
{
    // The first media is live, so the controller now remembers that a pause has to be done as a
    // stop.
    m_Player.SetCanPause(0);
    PlaybackController& controller = Controller();
    controller.Play();
    ReportStart();
    controller.Stop();
    // The next media's answer is lost, so only the start can clear the flag.
    m_Player.SetResult("vornstbapi_canPause", 1);
    controller.Play();
    ReportStart();
    m_Player.ClearCalls();

    // The second canPause query failed and brought no new answer. A pause call proves that the
    // start had reset the flag; a flag left over from the first media would give a stop.
    controller.Pause();
    EXPECT_EQ(CallList { "vornstbapi_pause()" }, m_Player.CallsExceptStateReads());
}

// browserPaused is what the browser last asked for, previous and next are what the player reports
// on its own, and calls is how the controller brings the two together again.
struct Keeping {
    const char* name;
    bool browserPaused;
    bool live;
    int previous;
    int next;
    CallList calls;
};

void PrintTo(const Keeping& keeping, std::ostream* out)
{
    *out << keeping.name;
}

class KeepingTest : public PlaybackTest, public ::testing::WithParamInterface<Keeping> {};

TEST_P(KeepingTest, PlayerIsKeptWhereTheBrowserWantsIt)
{
    m_Player.SetCanPause(GetParam().live ? 0 : 1);
    PlaybackController& controller = Controller();
    controller.Play();
    ReportStart();
    // Pausing before ClearCalls keeps the browser's own command out of the list, so what remains
    // is the controller's answer to the report.
    if (GetParam().browserPaused) {
        controller.Pause();
    }
    m_Player.ClearCalls();

    Report(GetParam().previous, GetParam().next);
    EXPECT_EQ(GetParam().calls, m_Player.CallsExceptStateReads());
}

// Where the report agrees with the browser's wish nothing is sent. Where it disagrees the player
// is sent back: a pause for ordinary media, a stop for a live stream, and a resume when the player
// paused unasked.
INSTANTIATE_TEST_SUITE_P(Reactions, KeepingTest,
    ::testing::Values(Keeping { "playing while paused", true, false, VORNSTBAPI_STATE_BUFFERING,
                          VORNSTBAPI_STATE_PLAYING, { "vornstbapi_pause()" } },
        Keeping { "live stream playing while paused", true, true, VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING,
            { "vornstbapi_stop()" } },
        Keeping { "paused while playing", false, false, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_PAUSED,
            { "vornstbapi_resume()" } },
        Keeping { "paused while paused", true, false, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_PAUSED, {} },
        Keeping { "playing while playing", false, false, VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, {} }));

TEST_F(PlaybackTest, CommandsThatChangeNothingReachNoPlayer)
{
    PlaybackController& controller = Controller();
    EXPECT_FALSE(controller.Pause()) << "a pause before any play";
    controller.Play();
    m_Player.ClearCalls();

    EXPECT_TRUE(controller.Play());
    // Calls also contains the state reads, so the empty list means that the controller answers a
    // repeated command from its own play state without asking the player.
    EXPECT_EQ(CallList {}, m_Player.Calls());
    controller.Pause();
    m_Player.ClearCalls();
    EXPECT_TRUE(controller.Pause());
    EXPECT_EQ(CallList {}, m_Player.Calls());
}

TEST_F(PlaybackTest, DurationIsAskedUntilKnownThenCachedUntilStop)
{
    PlaybackController& controller = Controller();
    double seconds = 0.0;
    // An unknown duration is still a success: the result is true and the value NaN, so callers
    // have to look at the value.
    EXPECT_TRUE(controller.GetDuration(seconds));
    EXPECT_TRUE(std::isnan(seconds)) << "stopped player: " << seconds;
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);
    controller.GetDuration(seconds);
    EXPECT_TRUE(std::isnan(seconds)) << "no length yet: " << seconds;

    m_Player.SetLength(120);
    controller.GetDuration(seconds);
    EXPECT_EQ(120.0, seconds);
    // The player's length changes to 200 while 120 is cached. The old value must come back without
    // a single call, not even a state read.
    m_Player.SetLength(200);
    m_Player.ClearCalls();
    controller.GetDuration(seconds);
    EXPECT_EQ(120.0, seconds);
    EXPECT_EQ(CallList {}, m_Player.Calls());

    controller.Stop();
    // Stop also moved the fake to stopped, where no length is asked for; playing again lets the
    // controller fetch the 200, which shows that the stop emptied the cache.
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);
    controller.GetDuration(seconds);
    EXPECT_EQ(200.0, seconds);
}

// state is where the player stands when it announces a new media description; duration is what the
// controller must answer afterwards.
struct LengthReport {
    int state;
    double duration;
};

void PrintTo(const LengthReport& report, std::ostream* out)
{
    *out << PlaybackController::VornPlaybackStateString(static_cast<vornstbapi_playbackState>(report.state));
}

class LengthReportTest : public PlaybackTest, public ::testing::WithParamInterface<LengthReport> {};

// The player gives a length only while it knows where it is in the media.
TEST_P(LengthReportTest, NewMediaDescriptionReplacesTheCachedDuration)
{
    PlaybackController& controller = Controller();
    double seconds = 0.0;
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);
    // Three lengths tell the possible sources apart: 120 is cached before the report, 95 holds
    // during it and 40 after it. An answer of 95 was read while reacting, 120 is the old cache,
    // and 40 would mean a late query.
    m_Player.SetLength(120);
    controller.GetDuration(seconds);
    m_Player.SetLength(95);

    // Previous and next state are the same, so the event alone carries the news.
    Report(GetParam().state, GetParam().state, VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED);
    m_Player.SetLength(40);
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);
    m_Player.ClearCalls();
    controller.GetDuration(seconds);
    EXPECT_EQ(GetParam().duration, seconds);
    EXPECT_FALSE(m_Player.WasCalled("vornstbapi_getLengthInSeconds"));
}

// While playing, paused or seeking the report refreshes the cache to 95. While buffering or
// initializing the cached 120 must survive and not be replaced by an unknown length.
INSTANTIATE_TEST_SUITE_P(Reactions, LengthReportTest,
    ::testing::Values(LengthReport { VORNSTBAPI_STATE_PLAYING, 95.0 }, LengthReport { VORNSTBAPI_STATE_PAUSED, 95.0 },
        LengthReport { VORNSTBAPI_STATE_SEEKING, 95.0 }, LengthReport { VORNSTBAPI_STATE_BUFFERING, 120.0 },
        LengthReport { VORNSTBAPI_STATE_INITIALIZING, 120.0 }));

TEST_F(PlaybackTest, PositionIsZeroWhileThePlayerCannotTell)
{
    double seconds = -1.0;
    // The fake holds 42 while it is still stopped, so the 0.0 below comes from the controller's
    // look at the state and not from the player's position.
    m_Player.SetPosition(42);
    EXPECT_TRUE(Controller().GetPosition(seconds));
    EXPECT_EQ(0.0, seconds);
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);
    Controller().GetPosition(seconds);
    EXPECT_EQ(42.0, seconds);
}

// The browser's thread may stop the player (handing it to another element)
// while the dispatch thread is still reacting to the first "playing"; the
// reaction must not mark the next playback as already started.
TEST_F(PlaybackTest, StopDuringTheFirstPlayingLeavesTheNextStartAFreshOne)
{
    PlaybackController& controller = ControllerWithRecorder();
    controller.SetPlaybackUrl("http://first");
    ASSERT_TRUE(controller.Play());
    // The second playback asks canPause again and runs the same hook; the flag keeps it from being
    // stopped as well.
    bool stopped = false;
    // The hook puts the stop inside the reaction to the first "playing", at the canPause query,
    // which reproduces the overlap of the two threads on one thread and at the same point in each
    // run.
    m_Player.OnCall("vornstbapi_canPause", [&] {
        if (!stopped) {
            stopped = true;
            controller.Stop();
        }
    });
    ReportStart();
    // Without this the test would also pass if canPause were never asked and the overlap never
    // took place.
    ASSERT_TRUE(stopped);

    m_Events.Clear();
    ASSERT_TRUE(controller.Play());
    ReportStart();
    // Had the interrupted reaction marked the playback as started after the stop, this start would
    // count as the same playback going on and raise no events.
    EXPECT_EQ((EventList { RESIZE, DURATION, SEEKED }), m_Events.Events());
}

} // namespace
