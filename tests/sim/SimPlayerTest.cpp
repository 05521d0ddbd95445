// SPDX-License-Identifier: MIT
// The simulated player's state machine, run in simulated time: each test
// hands the player the moments it is to reach and reads the reports it
// queued on the way.
#include "SimPlayer.h"
#include "SimStates.h"

#include <gtest/gtest.h>

#include <vector>

// Found by argument-dependent lookup, so beside the record's own namespace.
static bool operator==(const SimReport& a, const SimReport& b)
{
    // Just these three fields count as equality here, the ones that the expected lists spell out.
    // The comparison of whole Reports vectors uses this operator for each element.
    return a.previous == b.previous && a.next == b.next && a.event == b.event;
}

// Without it a failed comparison of Reports would show the raw bytes of each record instead of its
// states and event.
static void PrintTo(const SimReport& report, std::ostream* out)
{
    *out << "(" << report.previous << ", " << report.next << ", " << report.event << ")";
}

namespace {

// Short names for the states, so that an expected report fits on one line as previous state, next
// state, event.
const vornstbapi_playbackState STOPPED = VORNSTBAPI_STATE_STOPPED;
const vornstbapi_playbackState INITIALIZING = VORNSTBAPI_STATE_INITIALIZING;
const vornstbapi_playbackState PLAYING = VORNSTBAPI_STATE_PLAYING;
const vornstbapi_playbackState PAUSED = VORNSTBAPI_STATE_PAUSED;
const vornstbapi_playbackState SEEKING = VORNSTBAPI_STATE_SEEKING;
const vornstbapi_playbackState BUFFERING = VORNSTBAPI_STATE_BUFFERING;
const vornstbapi_playbackState FINISHED = VORNSTBAPI_STATE_FINISHED;
const vornstbapi_playbackState DEINITIALIZING = VORNSTBAPI_STATE_DEINITIALIZING;
const vornstbapi_playbackEvent NONE = VORNSTBAPI_EVENT_NONE;

typedef std::vector<SimReport> Reports;

// Each test gets a new player. Its simulated clock moves only when a test calls Advance, so no
// test sleeps. Tests of the start use absolute moments, such as 400; after StartPlaying they add
// to Clock(), as playing has by then begun at some later moment.
class SimPlayerTest : public ::testing::Test {
protected:
    // Reports queued up to the simulated time `now`.
    Reports RunUntil(double now)
    {
        // Takes a point in simulated time, not a step, so a test that wants to go on for two
        // seconds passes Clock() + 2000.
        m_Player.Advance(now);
        return Drain();
    }

    // Empties the queue: TakeReport fills in one report per call until it returns false. Tests
    // call it to drop the reports of their set-up, so that the next comparison sees only what
    // followed.
    Reports Drain()
    {
        Reports reports;
        SimReport report;
        while (m_Player.TakeReport(report))
            reports.push_back(report);
        return reports;
    }

    // Starts the clip and runs it, change by change, into playing.
    void StartPlaying(const char* url)
    {
        ASSERT_EQ(SIM_RC_OK, m_Player.Play(url));
        // Goes from one change to the next instead of jumping ahead, so the clock stops at the
        // very moment playing begins and positions count from there. Play enters INITIALIZING, the
        // first change leads to BUFFERING and the second to PLAYING; the limit of three ends the
        // loop if the player never gets there.
        for (int change = 0; change < 3 && m_Player.State() != PLAYING; ++change)
            m_Player.Advance(m_Player.NextChange());
        ASSERT_EQ(PLAYING, m_Player.State());
    }

    // Whole seconds. The -1 it starts from is no valid position, so an answer that was never
    // written does not pass for the start of the clip.
    int Position()
    {
        int seconds = -1;
        EXPECT_EQ(SIM_RC_OK, m_Player.GetPositionInSeconds(seconds));
        return seconds;
    }

    SimPlayer m_Player;
};

TEST_F(SimPlayerTest, StartGoesThroughInitializingAndBufferingIntoPlaying)
{
    ASSERT_EQ(SIM_RC_OK, m_Player.Play("sim://clip?duration=60"));
    EXPECT_EQ(INITIALIZING, m_Player.State());
    EXPECT_EQ((Reports { { STOPPED, INITIALIZING, NONE } }), Drain());
    // Stopping 1 ms before each change shows that it does not come early: buffering begins at 400
    // and playing at 1000.
    EXPECT_TRUE(RunUntil(399.0).empty());
    EXPECT_EQ((Reports { { INITIALIZING, BUFFERING, NONE } }), RunUntil(400.0));
    EXPECT_TRUE(RunUntil(999.0).empty());
    EXPECT_EQ(
        (Reports { { BUFFERING, PLAYING, NONE }, { PLAYING, PLAYING, VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED } }),
        RunUntil(1000.0));
}

// At 500 ms the player is buffering and knows neither the length nor whether it can pause; both
// calls are refused. At 1000 ms it is playing and answers both.
TEST_F(SimPlayerTest, LengthAndPauseAnswersWaitForTheMediaToOpen)
{
    int value = -1;
    ASSERT_EQ(SIM_RC_OK, m_Player.Play("sim://clip?duration=95"));
    RunUntil(500.0);
    EXPECT_EQ(SIM_RC_WRONG_STATE, m_Player.GetLengthInSeconds(value));
    EXPECT_EQ(SIM_RC_WRONG_STATE, m_Player.CanPause(value));
    RunUntil(1000.0);
    EXPECT_EQ(SIM_RC_OK, m_Player.GetLengthInSeconds(value));
    EXPECT_EQ(95, value);
    EXPECT_EQ(SIM_RC_OK, m_Player.CanPause(value));
    EXPECT_EQ(1, value);
}

// Speeds are in units of 1/256, so 256 is normal, 512 double and -256 backwards at normal pace.
// Four seconds at normal speed reach 4, three at double speed add 6 to make 10, and two backwards
// lead to 8.
TEST_F(SimPlayerTest, PositionFollowsTheClockAtTheSetSpeed)
{
    StartPlaying("sim://clip?duration=60");
    RunUntil(m_Player.Clock() + 4000.0);
    EXPECT_EQ(4, Position());
    ASSERT_EQ(SIM_RC_OK, m_Player.SetSpeed(512));
    RunUntil(m_Player.Clock() + 3000.0);
    EXPECT_EQ(10, Position());
    ASSERT_EQ(SIM_RC_OK, m_Player.SetSpeed(-256));
    RunUntil(m_Player.Clock() + 2000.0);
    EXPECT_EQ(8, Position());
}

// From 2 seconds, -1024 goes back four times as fast and reaches the start after 500 ms. The other
// 500 ms already play forward at 256, to 0.5 seconds. Another 1400 ms make 1.9, and the answer is
// 1 because the position is cut to whole seconds, not rounded.
TEST_F(SimPlayerTest, RewindIntoTheStartGoesOnForward)
{
    StartPlaying("sim://clip?duration=60");
    RunUntil(m_Player.Clock() + 2000.0);
    ASSERT_EQ(SIM_RC_OK, m_Player.SetSpeed(-1024));
    RunUntil(m_Player.Clock() + 1000.0);
    EXPECT_EQ(256, m_Player.Speed());
    RunUntil(m_Player.Clock() + 1400.0);
    EXPECT_EQ(1, Position());
}

TEST_F(SimPlayerTest, ClipEndsFinishedThenDeinitializingThenStopped)
{
    StartPlaying("sim://clip?duration=5");
    Drain();
    // The end of the clip is reported in two steps: FINISHED at once, the teardown up to a second
    // later. The position stays at the end in between.
    EXPECT_EQ((Reports { { PLAYING, FINISHED, VORNSTBAPI_EVENT_END_OF_MEDIA } }), RunUntil(m_Player.Clock() + 5000.0));
    EXPECT_EQ(5, Position());
    EXPECT_EQ(
        (Reports { { FINISHED, DEINITIALIZING, VORNSTBAPI_EVENT_END_OF_MEDIA }, { DEINITIALIZING, STOPPED, NONE } }),
        RunUntil(m_Player.Clock() + 1000.0));
    // The last report, into STOPPED, carries no event, but the player still remembers why the
    // playback ended.
    EXPECT_EQ(VORNSTBAPI_EVENT_END_OF_MEDIA, m_Player.EndEvent());
    // Once STOPPED, the same player takes a new clip.
    EXPECT_EQ(SIM_RC_OK, m_Player.Play("sim://again"));
}

// A seek enters SEEKING within the call itself. The URL sets both delays, so the next changes fall
// at 100 ms and, 300 ms after that, back into PLAYING.
TEST_F(SimPlayerTest, SeekGoesThroughSeekingAndBuffering)
{
    StartPlaying("sim://clip?duration=60&seek=100&buffering=300");
    Drain();
    ASSERT_EQ(SIM_RC_OK, m_Player.SetPositionInSeconds(42));
    EXPECT_EQ(SEEKING, m_Player.State());
    EXPECT_EQ((Reports { { PLAYING, SEEKING, NONE } }), Drain());
    EXPECT_EQ((Reports { { SEEKING, BUFFERING, NONE } }), RunUntil(m_Player.Clock() + 100.0));
    EXPECT_EQ((Reports { { BUFFERING, PLAYING, NONE } }), RunUntil(m_Player.Clock() + 300.0));
    EXPECT_EQ(42, Position());
}

TEST_F(SimPlayerTest, SeekWhilePausedStaysPaused)
{
    StartPlaying("sim://clip?duration=60");
    ASSERT_EQ(SIM_RC_OK, m_Player.Pause());
    Drain();
    ASSERT_EQ(SIM_RC_OK, m_Player.SetPositionInSeconds(20));
    // A seek from PAUSED returns straight to PAUSED, with no BUFFERING between. The run of 5
    // seconds is far longer than the seek and shows that nothing else follows.
    EXPECT_EQ((Reports { { PAUSED, SEEKING, NONE }, { SEEKING, PAUSED, NONE } }), RunUntil(m_Player.Clock() + 5000.0));
    EXPECT_EQ(20, Position());
}

// A target past the end is cut to the clip's length, here from 500 to 10 seconds. The 800 ms leave
// time for the seek and the buffering after it, but are short enough to find the player still in
// FINISHED, before the teardown.
TEST_F(SimPlayerTest, SeekBeyondTheEndEndsTheClip)
{
    StartPlaying("sim://clip?duration=10");
    ASSERT_EQ(SIM_RC_OK, m_Player.SetPositionInSeconds(500));
    RunUntil(m_Player.Clock() + 800.0);
    EXPECT_EQ(FINISHED, m_Player.State());
    EXPECT_DOUBLE_EQ(10000.0, m_Player.PositionMs());
}

TEST_F(SimPlayerTest, PauseHoldsThePositionAndResumePlaysOn)
{
    StartPlaying("sim://clip?duration=60");
    RunUntil(m_Player.Clock() + 3000.0);
    Drain();
    ASSERT_EQ(SIM_RC_OK, m_Player.Pause());
    EXPECT_EQ(PAUSED, m_Player.State());
    // Pausing again succeeds but queues nothing, so the check below finds a single report for the
    // two calls.
    EXPECT_EQ(SIM_RC_OK, m_Player.Pause());
    EXPECT_EQ((Reports { { PLAYING, PAUSED, NONE } }), Drain());
    RunUntil(m_Player.Clock() + 10000.0);
    // Ten seconds of paused time have added nothing to the position. After Resume it goes on from
    // 3, so two more seconds give 5.
    EXPECT_EQ(3, Position());
    ASSERT_EQ(SIM_RC_OK, m_Player.Resume());
    EXPECT_EQ((Reports { { PAUSED, PLAYING, NONE } }), Drain());
    RunUntil(m_Player.Clock() + 2000.0);
    EXPECT_EQ(5, Position());
}

// A call refused because of the kind of media answers NOT_AVAILABLE, not WRONG_STATE. CanPause and
// HasLength do succeed, and give 0.
TEST_F(SimPlayerTest, LiveStreamCannotPauseAndHasNoLength)
{
    StartPlaying("sim://news?live=1");
    int value = -1;
    EXPECT_EQ(SIM_RC_OK, m_Player.CanPause(value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(SIM_RC_NOT_AVAILABLE, m_Player.Pause());
    EXPECT_EQ(SIM_RC_NOT_AVAILABLE, m_Player.GetLengthInSeconds(value));
    EXPECT_EQ(SIM_RC_NOT_AVAILABLE, m_Player.SetPositionInSeconds(10));
    EXPECT_EQ(SIM_RC_OK, m_Player.HasLength(value));
    EXPECT_EQ(0, value);
    // The queue has not been drained since Play, so this covers the start as well as the hour that
    // follows. A description change must not be reported, and after that hour the stream must
    // still be playing.
    for (const SimReport& report : RunUntil(m_Player.Clock() + 3600000.0))
        EXPECT_NE(VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED, report.event);
    EXPECT_EQ(PLAYING, m_Player.State());
}

TEST_F(SimPlayerTest, StallBuffersOnceAtItsPosition)
{
    StartPlaying("sim://clip?duration=60&stall=5&buffering=2000");
    Drain();
    // The stall is tied to a position: nothing happens up to 4.9 seconds, and the last 100 ms
    // reach 5.
    EXPECT_TRUE(RunUntil(m_Player.Clock() + 4900.0).empty());
    EXPECT_EQ((Reports { { PLAYING, BUFFERING, VORNSTBAPI_EVENT_MEDIA_READ_STALLED } }),
        RunUntil(m_Player.Clock() + 100.0));
    EXPECT_EQ((Reports { { BUFFERING, PLAYING, NONE } }), RunUntil(m_Player.Clock() + 2000.0));
    EXPECT_EQ(5, Position());
    // Goes back before the stall and plays past second 5 again: the same playback must not stall
    // there twice.
    ASSERT_EQ(SIM_RC_OK, m_Player.SetPositionInSeconds(1));
    for (const SimReport& report : RunUntil(m_Player.Clock() + 20000.0))
        EXPECT_NE(VORNSTBAPI_EVENT_MEDIA_READ_STALLED, report.event);
}

TEST_F(SimPlayerTest, StopDeinitializesByExternalAction)
{
    StartPlaying("sim://clip?duration=60");
    Drain();
    ASSERT_EQ(SIM_RC_OK, m_Player.Stop());
    EXPECT_EQ(DEINITIALIZING, m_Player.State());
    // The event sets a stop by the caller apart from the end of the media or an error, which pass
    // through DEINITIALIZING too.
    EXPECT_EQ((Reports { { PLAYING, DEINITIALIZING, VORNSTBAPI_EVENT_EXTERNAL_ACTION } }), Drain());
    EXPECT_EQ((Reports { { DEINITIALIZING, STOPPED, NONE } }), RunUntil(m_Player.Clock() + 50.0));
}

TEST_F(SimPlayerTest, InitialPositionAndSpeedApplyToTheNextPlayback)
{
    ASSERT_EQ(SIM_RC_OK, m_Player.Settings().Set(SimSetting::InitialPosition, STOPPED, { 30 }));
    ASSERT_EQ(SIM_RC_OK, m_Player.Settings().Set(SimSetting::InitialSpeed, STOPPED, { 512 }));
    StartPlaying("sim://clip?duration=60");
    RunUntil(m_Player.Clock() + 1000.0);
    // Starts at 30 and runs one second at double speed, which makes 32.
    EXPECT_EQ(32, Position());
}

struct FailureCase {
    const char* url;
    // The state that the player is in when the failure strikes, and so the `previous` of the
    // report into DEINITIALIZING.
    vornstbapi_playbackState failingState;
    vornstbapi_playbackEvent event;
};

void PrintTo(const FailureCase& given, std::ostream* out)
{
    *out << given.url;
}

// Takes the parameter through WithParamInterface because SimPlayerTest is already a Test;
// TestWithParam would bring in a second one.
class SimPlayerFailure : public SimPlayerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SimPlayerFailure, EndsWithDeinitializingAndTheErrorEvent)
{
    const FailureCase& given = GetParam();
    // Play accepts even a URL that cannot be opened; the failure is reported later, from
    // INITIALIZING.
    ASSERT_EQ(SIM_RC_OK, m_Player.Play(given.url));
    Reports reports = RunUntil(60000.0);
    // Guards the index below: size() is unsigned, so with fewer than two reports `size() - 2`
    // would wrap to a huge number.
    ASSERT_GE(reports.size(), 2u);
    // Whatever came before the failure, the last two reports are fixed: into DEINITIALIZING with
    // the error, then into STOPPED without one.
    EXPECT_EQ((SimReport { given.failingState, DEINITIALIZING, given.event }), reports[reports.size() - 2]);
    EXPECT_EQ((SimReport { DEINITIALIZING, STOPPED, NONE }), reports.back());
    EXPECT_EQ(given.event, m_Player.EndEvent());
}

// The kind of failure decides how far the playback gets: opening fails in INITIALIZING, an
// unsupported format in BUFFERING, and a read only once PLAYING has reached its position.
INSTANTIATE_TEST_SUITE_P(Urls, SimPlayerFailure,
    ::testing::Values(FailureCase { "sim://clip?fail=open", INITIALIZING, VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED },
        FailureCase { "rtsp://camera/stream", INITIALIZING, VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED },
        FailureCase { "sim://clip?fail=format", BUFFERING, VORNSTBAPI_EVENT_ERROR_MEDIA_FORMAT_NOT_SUPPORTED },
        FailureCase { "sim://clip?fail=read&failat=2", PLAYING, VORNSTBAPI_EVENT_ERROR_MEDIA_READ_FAILED }));

TEST_F(SimPlayerTest, ReadFailureHappensAtItsPosition)
{
    StartPlaying("sim://clip?fail=read&failat=2&duration=60");
    RunUntil(m_Player.Clock() + 1999.0);
    EXPECT_EQ(PLAYING, m_Player.State());
    RunUntil(m_Player.Clock() + 1.0);
    EXPECT_EQ(DEINITIALIZING, m_Player.State());
    // Leaves room for rounding, as the position is worked out in floating point from the advances
    // of the clock.
    EXPECT_NEAR(2000.0, m_Player.PositionMs(), 0.01);
}

// A call the player cannot take in its state fails and changes nothing.
struct RefusalCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from row to row.
    const char* name;
    // A plain function pointer: a lambda in the table converts to it only as long as it captures
    // nothing.
    int (*call)(SimPlayer&);
    // 0 is not the same as negative: the clip is started but the clock does not move, so the
    // player is in INITIALIZING.
    double runFor; // after Play; negative: never played
    int result;
};

// The settings do not look up the state themselves; the caller passes the player's.
int Volume50(SimPlayer& player)
{
    return player.Settings().Set(SimSetting::Volume, player.State(), { 50 });
}

int ReadLength(SimPlayer& player)
{
    int seconds = 0;
    return player.GetLengthInSeconds(seconds);
}

// runFor picks the state of the call, by the default delays: 0 is INITIALIZING, 500 BUFFERING and
// 1000 PLAYING. Most rows are refusals, but VolumeWhileInitializing and ColorKeyWhileStopped must
// succeed, to mark where the refusal ends. The top speed is 32 times 256, or 8192, so
// SpeedBeyond32 asks for 8193, the first value past it.
const RefusalCase REFUSALS[] = {
    { "PlayWhilePlaying", [](SimPlayer& p) { return p.Play("sim://b"); }, 1000.0, SIM_RC_WRONG_STATE },
    { "PlayWithoutUrl", [](SimPlayer& p) { return p.Play(nullptr); }, -1.0, SIM_RC_BAD_ARGUMENT },
    { "PauseWhileStopped", [](SimPlayer& p) { return p.Pause(); }, -1.0, SIM_RC_WRONG_STATE },
    { "PauseWhileInitializing", [](SimPlayer& p) { return p.Pause(); }, 0.0, SIM_RC_WRONG_STATE },
    { "ResumeWhilePlaying", [](SimPlayer& p) { return p.Resume(); }, 1000.0, SIM_RC_WRONG_STATE },
    { "StopWhileStopped", [](SimPlayer& p) { return p.Stop(); }, -1.0, SIM_RC_WRONG_STATE },
    { "SeekWhileBuffering", [](SimPlayer& p) { return p.SetPositionInSeconds(5); }, 500.0, SIM_RC_WRONG_STATE },
    { "SeekBeforeTheStart", [](SimPlayer& p) { return p.SetPositionInSeconds(-1); }, 1000.0, SIM_RC_BAD_ARGUMENT },
    { "LengthWhileBuffering", ReadLength, 500.0, SIM_RC_WRONG_STATE },
    { "VolumeWhileStopped", Volume50, -1.0, SIM_RC_WRONG_STATE },
    { "VolumeWhileInitializing", Volume50, 0.0, SIM_RC_OK },
    { "SpeedBeyond32", [](SimPlayer& p) { return p.SetSpeed(32 * 256 + 1); }, 1000.0, SIM_RC_BAD_ARGUMENT },
    { "SpeedWhileStopped", [](SimPlayer& p) { return p.SetSpeed(512); }, -1.0, SIM_RC_WRONG_STATE },
    { "SpeedAndPositionWhileBuffering", [](SimPlayer& p) { return p.SetSpeedAndPositionInSeconds(256, 3); }, 500.0,
        SIM_RC_WRONG_STATE },
    { "InitialSpeedWhilePlaying",
        [](SimPlayer& p) { return p.Settings().Set(SimSetting::InitialSpeed, p.State(), { 512 }); }, 1000.0,
        SIM_RC_WRONG_STATE },
    { "ScreenSizeCode5", [](SimPlayer& p) { return p.Settings().Set(SimSetting::ScreenSize, p.State(), { 5 }); }, -1.0,
        SIM_RC_BAD_ARGUMENT },
    { "ColorKeyWhileStopped",
        [](SimPlayer& p) {
            return p.Settings().Set(SimSetting::ColorKey, p.State(), { 8, 8, 16 });
        },
        -1.0, SIM_RC_OK },
};

void PrintTo(const RefusalCase& given, std::ostream* out)
{
    *out << given.name;
}

class SimPlayerRefusal : public SimPlayerTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SimPlayerRefusal, AnswersAsTheStateAllows)
{
    const RefusalCase& given = GetParam();
    if (given.runFor >= 0.0) {
        ASSERT_EQ(SIM_RC_OK, m_Player.Play("sim://clip?duration=60"));
        RunUntil(given.runFor);
    }
    vornstbapi_playbackState before = m_Player.State();
    // Drops the reports of the start, so that the check for an empty queue below speaks only of
    // the call under test.
    Drain();
    EXPECT_EQ(given.result, given.call(m_Player));
    // Only refused calls are held to changing nothing.
    if (given.result != SIM_RC_OK) {
        EXPECT_EQ(before, m_Player.State());
        EXPECT_TRUE(Drain().empty());
    }
}

// Names each test by its row instead of by its index, so a row added in the middle does not rename
// those after it.
INSTANTIATE_TEST_SUITE_P(Calls, SimPlayerRefusal, ::testing::ValuesIn(REFUSALS),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// A negative width is refused as a whole: the Get that follows returns all four numbers of the
// first rectangle. Get depends on the state and refuses in STOPPED.
TEST(SimSettings, RefusedValuesLeaveTheStoredOnes)
{
    SimSettings settings;
    EXPECT_EQ(SIM_RC_OK, settings.Set(SimSetting::WindowRect, PLAYING, { 100, 50, 640, 360 }));
    EXPECT_EQ(SIM_RC_BAD_ARGUMENT, settings.Set(SimSetting::WindowRect, PLAYING, { 100, 50, -1, 360 }));
    SimSettings::Values values {};
    EXPECT_EQ(SIM_RC_OK, settings.Get(SimSetting::WindowRect, PLAYING, values));
    EXPECT_EQ((SimSettings::Values { 100, 50, 640, 360 }), values);
    EXPECT_EQ(SIM_RC_WRONG_STATE, settings.Get(SimSetting::WindowRect, STOPPED, values));
    // Peek takes no state and so always has an answer; for a screen size that was never set it is
    // the default, 3.
    EXPECT_EQ(3, settings.Peek(SimSetting::ScreenSize)[0]);
}

} // namespace
