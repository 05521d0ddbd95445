// SPDX-License-Identifier: MIT
// The controller's life: creation, registration, stop, destruction, and the
// lines it writes on the way.
#include <functional>

#include "PlaybackTest.h"

namespace {

// Takes the controller singleton through creation, stop and destruction against the scripted fake
// player. The fixture leaves no controller behind, so the first Controller() or GetInstance() in a
// test constructs one, and its registration and log lines fall inside that test. Player results
// and hooks are therefore scripted before the step they should affect, and old calls are cleared
// or the capture opened just before the action, because the call and line lists are mostly
// compared whole and in order.
const useconds_t STOP_RETRY_US = 100000;

// The script runs once the fake reports "playing" and before Stop() is called. The one number in
// attempts is checked twice, against the stops the player received and against the pauses taken.
struct StopCase {
    const char* name;
    std::function<void(FakePlayer&)> script;
    bool stopped;
    int attempts;
};

void PrintTo(const StopCase& stop, std::ostream* out)
{
    *out << stop.name;
}

class StopTest : public PlaybackTest, public ::testing::WithParamInterface<StopCase> {};

// Every attempt is one stop of the player and one pause of 100 ms before
// the state is read; the player library answers at once here, so the
// adapter itself never waits.
TEST_P(StopTest, RepeatsUntilThePlayerReportsStopped)
{
    PlaybackController& controller = Controller();
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);
    GetParam().script(m_Player);
    // Only the pauses added by Stop() count, so any taken earlier, such as during creation, are
    // subtracted.
    const int sleepsBefore = m_Time.SleepCount(STOP_RETRY_US);

    EXPECT_EQ(GetParam().stopped, controller.Stop());
    EXPECT_EQ(GetParam().attempts, m_Player.CallCount("vornstbapi_stop"));
    EXPECT_EQ(GetParam().attempts, m_Time.SleepCount(STOP_RETRY_US) - sleepsBefore);
}

// The case that never stops gives up after 301 attempts, which is 30.1 s of pauses at 100 ms each;
// they are counted in virtual time.
INSTANTIATE_TEST_SUITE_P(Controller, StopTest,
    ::testing::Values(StopCase { "player stops at once", [](FakePlayer&) {}, true, 1 },
        StopCase { "player stops at the fifth attempt",
            [](FakePlayer& player) {
                // The first four stops use up the queued failures. The fifth gets the ordinary
                // result 0, the fake becomes stopped, and the count is 4 + 1 = 5.
                player.QueueResults("vornstbapi_stop", { 1, 1, 1, 1 });
            },
            true, 5 },
        StopCase { "player never stops", [](FakePlayer& player) { player.SetResult("vornstbapi_stop", 1); }, false,
            301 },
        StopCase { "state cannot be read after the first stop",
            [](FakePlayer& player) {
                // The refused stop keeps the player playing, so a readable state would lead to
                // another attempt. The single attempt expected here can only come from the failed
                // read.
                player.SetResult("vornstbapi_stop", 1);
                // The failure is armed inside the stop call, so state reads made before it still
                // succeed. An unreadable state ends the loop with false and is not retried.
                player.OnCall("vornstbapi_stop", [&player] { player.FailStateReads(2); });
            },
            false, 1 }));

TEST_F(PlaybackTest, DestroyWithoutControllerWritesOnlyItsLine)
{
    StderrCapture capture;
    PlaybackController::Destroy();
    EXPECT_EQ(CallList { "[VERBOSE] static void PlaybackController::Destroy(): \n" }, capture.Lines());
    // Calls() includes state reads, so the empty list means the player was not even asked for its
    // state.
    EXPECT_EQ(CallList {}, m_Player.Calls());
}

// One stop of the player, not the controller's patient loop, and only once
// no report can reach the controller any more.
TEST_F(PlaybackTest, DestroyUnregistersThenStopsThePlayerOnce)
{
    Controller();
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);
    // With the stop refused and the player still playing, a retrying loop would show up as further
    // stops in the list.
    m_Player.SetResult("vornstbapi_stop", 1);
    m_Player.ClearCalls();

    PlaybackController::Destroy();
    // The list fixes the order: callback removed first, then a single stop. State reads are
    // filtered out because their number does not matter here.
    EXPECT_EQ((CallList { "vornstbapi_setPlaybackEventCallback(NULL)", "vornstbapi_stop()" }),
        m_Player.CallsExceptStateReads());
}

TEST_F(PlaybackTest, ControllerMadeAfterDestroyStartsAfreshAndRegistersAgain)
{
    Controller().SetVolume(0.5);
    PlaybackController::Destroy();
    m_Player.ClearCalls();

    StderrCapture capture;
    IPlaybackController* controller = PlaybackController::GetInstance();
    // The constructor's line comes first, since GetInstance can print the pointer only once the
    // object exists.
    EXPECT_EQ(
        (CallList { "[VERBOSE] PlaybackController::PlaybackController(): \n",
            "[VERBOSE] static IPlaybackController* PlaybackController::GetInstance(): " + Pointer(controller) + "\n" }),
        capture.Lines());
    EXPECT_EQ(CallList { "vornstbapi_setPlaybackEventCallback(callback)" }, m_Player.Calls());
    EXPECT_EQ(controller, PlaybackController::GetInstance());
    // The call one line up found an existing controller and must add no line, so the count stays
    // at the two lines of the creation.
    EXPECT_EQ(2u, capture.Lines().size()) << "the existing controller was announced again";

    // The change from initializing to buffering is where the controller sends its kept volume. A
    // new controller sends 1.0 x 100 = 100; had the 0.5 survived Destroy, it would be 50.
    Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
    EXPECT_EQ(CallList { "vornstbapi_setVolume(100)" }, m_Player.CallsTo("vornstbapi_setVolume"));
}

// Without player reports the controller still does what it is told.
TEST_F(PlaybackTest, RefusedRegistrationLeavesAWorkingControllerWithoutReports)
{
    // Registration happens in the constructor, so the refusal has to be in place before
    // Controller() is first called.
    m_Player.SetResult("vornstbapi_setPlaybackEventCallback", 1001);
    StderrCapture capture;
    PlaybackController& controller = Controller();
    EXPECT_EQ(CallList { "[ERROR] PlaybackController::PlaybackController(): failed to register callback\n" },
        capture.LinesWith("[ERROR]"));
    EXPECT_EQ(nullptr, m_Player.Callback());

    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);
    EXPECT_TRUE(controller.SetVolume(0.5));
    EXPECT_EQ(CallList { "vornstbapi_setVolume(50)" }, m_Player.CallsTo("vornstbapi_setVolume"));
}

// The registration starts the dispatch thread before GetInstance has kept
// the new controller; a report delivered in that gap, here from inside the
// registration itself, must find no reason to make another one.
TEST_F(PlaybackTest, ReportDuringConstructionMakesNoSecondController)
{
    bool reported = false;
    m_Player.OnCall("vornstbapi_setPlaybackEventCallback", [&reported] {
        // The hook runs at every registration. If the report did create a second controller, that
        // one would register too and enter the hook again; the flag ends this after one round, so
        // the test fails on its counts instead of recursing without end.
        if (!reported) {
            reported = true;
            PlaybackController::VornEventCallback(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING,
                VORNSTBAPI_EVENT_NONE);
        }
    });

    StderrCapture capture;
    IPlaybackController* controller = PlaybackController::GetInstance();
    // Without this check the test would also pass if the hook had never run.
    ASSERT_TRUE(reported);
    EXPECT_EQ(1u, capture.LinesWith("PlaybackController::PlaybackController()").size());
    EXPECT_EQ(CallList { "vornstbapi_setPlaybackEventCallback(callback)" },
        m_Player.CallsTo("vornstbapi_setPlaybackEventCallback"));
    EXPECT_EQ(controller, PlaybackController::GetInstance());

    // The counterpart to the dropped report: the same change, once GetInstance has kept the
    // controller, must reach it and send the volume.
    m_Player.ClearCalls();
    Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
    EXPECT_TRUE(m_Player.WasCalled("vornstbapi_setVolume")) << "reports after the construction are dropped too";
}

TEST_F(PlaybackTest, PlayWritesItsTwoLines)
{
    PlaybackController& controller = Controller();
    controller.SetPlaybackUrl("http://media/a.mp4");
    // Opened after the creation and SetPlaybackUrl, so that their lines stay out of the exact
    // comparison.
    StderrCapture capture;
    controller.Play();
    EXPECT_EQ((CallList { "[VERBOSE] virtual bool PlaybackController::Play(): \n",
                  "[INFO] virtual bool PlaybackController::Play(): 'http://media/a.mp4'\n" }),
        capture.Lines());
}

TEST_F(PlaybackTest, ReactionAndNotificationLinesNameWhatHappened)
{
    PlaybackController& controller = Controller();
    StderrCapture capture;
    Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
    controller.Notify(SEEKED);
    const CallList lines = capture.Lines();
    // Calling front() or back() on an empty vector is undefined, so an empty capture has to end
    // the test here.
    ASSERT_FALSE(lines.empty());
    // Only the first and last lines are fixed; the reaction may write others in between. 'no
    // event' comes from the default third argument of Report.
    EXPECT_EQ("[VERBOSE] void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
              "vornstbapi_playbackState, vornstbapi_playbackEvent): 'initializing' 'buffering' 'no event'\n",
        lines.front());
    EXPECT_EQ("[VERBOSE] void PlaybackController::Notify(IPlaybackController::PlaybackEvents): 'seek complete'\n",
        lines.back());
}

// Only values each enumeration can hold: the player's have no negative ones.
TEST(PlaybackNamesTest, ValuesOutsideTheTablesAreUnknown)
{
    const auto state = [](int value) {
        return std::string(PlaybackController::VornPlaybackStateString(static_cast<vornstbapi_playbackState>(value)));
    };
    const auto event = [](int value) {
        return std::string(PlaybackController::VornPlaybackEventString(static_cast<vornstbapi_playbackEvent>(value)));
    };
    const auto playbackEvent = [](int value) {
        return std::string(IPlaybackController::PlaybackEventString(static_cast<PlaybackEvent>(value)));
    };
    // Each table is probed at both ends and one step beyond. The player's names start at 1, so 0
    // is unknown there, and they end at 8 for states and 11 for events. The controller's own
    // events run from 0 to 9, and -1 catches a lookup that checks only the upper bound.
    const std::vector<std::pair<std::string, std::string>> names = {
        { state(0), "unknown" },
        { state(1), "stopped" },
        { state(8), "deinitializing" },
        { state(9), "unknown" },
        { event(0), "unknown" },
        { event(1), "no event" },
        { event(11), "error media permission denied" },
        { event(12), "unknown" },
        { playbackEvent(0), "progress" },
        { playbackEvent(9), "seek complete" },
        { playbackEvent(10), "unknown" },
        { playbackEvent(-1), "unknown" },
    };
    for (const auto& name : names) {
        EXPECT_EQ(name.second, name.first);
    }
}

} // namespace
