// SPDX-License-Identifier: MIT
// The other suites trust the fake's script; these cases hold it to what
// its header promises.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FakePlayer.h"

namespace {

// Scripts the fake through its members, calls the vornstbapi_* functions as the plug-in would, and
// compares results, out-values, log, state and reports with the script. The tests share one
// singleton, so the fixture resets it before and after each of them; the second reset also ends
// the library thread. ReadState and RecordReport reduce state reads and reports to ints that are
// easy to compare. g_Reports lies outside the fake and survives a reset, so a test that reads it
// has to clear it first.
class FakePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Player.Reset();
    }
    void TearDown() override
    {
        m_Player.Reset();
    }

    FakePlayer& m_Player = FakePlayer::Get();
};

int ReadState()
{
    // Starts at -1, so that a read that writes nothing does not look like a real state.
    vornstbapi_playbackState state = static_cast<vornstbapi_playbackState>(-1);
    vornstbapi_getPlaybackState(&state);
    return state;
}

// Has no lock, although the library thread appends to it: read it only after WaitForLibraryThread
// has returned.
std::vector<std::pair<int, std::thread::id>> g_Reports;

void RecordReport(vornstbapi_playbackState previous, vornstbapi_playbackState next, vornstbapi_playbackEvent event)
{
    // Packs the triple into one number, a decimal digit for each value: 3, 8 and 4 give 384. This
    // is unambiguous as long as each value is below 10.
    g_Reports.push_back({ previous * 100 + next * 10 + event, std::this_thread::get_id() });
}

TEST_F(FakePlayerTest, StateReadsTakeTheQueueThenKeepTheLast)
{
    EXPECT_EQ(VORNSTBAPI_STATE_STOPPED, ReadState());
    m_Player.QueueStates({ 2, 2, 3 });
    // State() only looks ahead. The first of the five reads below still gets this 2, the next two
    // take 2 and 3, and the last two repeat the 3.
    EXPECT_EQ(2, m_Player.State());
    std::vector<int> read;
    for (int i = 0; i < 5; ++i) {
        read.push_back(ReadState());
    }
    EXPECT_EQ((std::vector<int> { 2, 2, 3, 3, 3 }), read);
}

TEST_F(FakePlayerTest, FailedStateReadConsumesNothing)
{
    m_Player.QueueStates({ 6, 3 });
    m_Player.FailStateReads(1001);
    // Set beforehand so that the check after the failed call can tell that the variable was left
    // alone.
    vornstbapi_playbackState state = VORNSTBAPI_STATE_PAUSED;
    EXPECT_EQ(1001, vornstbapi_getPlaybackState(&state));
    EXPECT_EQ(VORNSTBAPI_STATE_PAUSED, state);
    m_Player.FailStateReads(0);
    // The 6 is still first in the queue, so the failed read did not take it.
    EXPECT_EQ(6, ReadState());
}

TEST_F(FakePlayerTest, ResultsComeFromTheQueueThenTheStandingOne)
{
    m_Player.SetResult("vornstbapi_getLengthInSeconds", 3);
    // These come before the standing 3 although they were set later: the three calls return 1000,
    // 0 and 3.
    m_Player.QueueResults("vornstbapi_getLengthInSeconds", { 1000, 0 });
    m_Player.SetLength(95);
    int length = -1;
    EXPECT_EQ(1000, vornstbapi_getLengthInSeconds(&length));
    EXPECT_EQ(-1, length) << "a failed call leaves its outs alone";
    EXPECT_EQ(0, vornstbapi_getLengthInSeconds(&length));
    EXPECT_EQ(95, length);
    // Back to the marker, as the successful call left 95 here and a write by the failing call
    // would otherwise go unnoticed.
    length = -1;
    EXPECT_EQ(3, vornstbapi_getLengthInSeconds(&length));
    EXPECT_EQ(-1, length);
    EXPECT_EQ(0, vornstbapi_setVolume(1)) << "results belong to one function";
}

TEST_F(FakePlayerTest, SuccessfulSetterFeedsItsGetter)
{
    // The start values differ from the ones expected, so a getter that wrote nothing would fail
    // the checks.
    int x = 0, y = 0, width = 0, height = 0, volume = 0, muted = -1;
    ASSERT_EQ(0, vornstbapi_setWindowRect(1, 2, 3, 4));
    ASSERT_EQ(0, vornstbapi_getWindowRect(&x, &y, &width, &height));
    EXPECT_EQ((std::vector<int> { 1, 2, 3, 4 }), (std::vector<int> { x, y, width, height }));

    vornstbapi_setVolume(50);
    // Refuses the next setter call, so its 70 must not replace the stored 50.
    m_Player.SetResult("vornstbapi_setVolume", 2);
    vornstbapi_setVolume(70);
    vornstbapi_getVolume(&volume);
    EXPECT_EQ(50, volume);

    vornstbapi_enableMute();
    vornstbapi_isMuteEnabled(&muted);
    EXPECT_EQ(1, muted);
}

TEST_F(FakePlayerTest, DefaultsAndPresets)
{
    // The mode starts at -1 because its expected default is 0, while the screen size can start at
    // 0 because its default is 4.
    int code = 0, mode = -1, canPause = -1, position = -1;
    vornstbapi_getScreenSize(&code);
    vornstbapi_getVideoMode(&mode);
    EXPECT_EQ(4, code);
    EXPECT_EQ(0, mode);
    // Zero differs from the default of 4, which shows that a preset of 0 is kept and not taken as
    // unset.
    m_Player.SetScreenSize(0);
    m_Player.SetVideoMode(7);
    m_Player.SetCanPause(1);
    m_Player.SetPosition(42);
    vornstbapi_getScreenSize(&code);
    vornstbapi_getVideoMode(&mode);
    vornstbapi_canPause(&canPause);
    vornstbapi_getPositionInSeconds(&position);
    EXPECT_EQ((std::vector<int> { 0, 7, 1, 42 }), (std::vector<int> { code, mode, canPause, position }));
}

TEST_F(FakePlayerTest, TextAndTrackOuts)
{
    m_Player.SetDefaultAudioLanguage("deu");
    char* language = nullptr;
    ASSERT_EQ(0, vornstbapi_getDefaultAudioLanguage(&language));
    EXPECT_STREQ("deu", language);

    m_Player.SetAudioTracks({ { 1, "eng" }, { 2, "fra" } });
    vornstbapi_audioTrack* tracks = nullptr;
    int count = 0;
    ASSERT_EQ(0, vornstbapi_getAudioTracksDescription(&tracks, &count));
    // Stops the test before tracks[1] is read if fewer than two tracks came back.
    ASSERT_EQ(2, count);
    EXPECT_STREQ("fra", tracks[1].language);
}

// Pairs a library call with the line it should leave in the log.
struct LoggedCall {
    std::function<void()> call;
    std::string logged;
};

TEST_F(FakePlayerTest, CallLogShowsArgumentsAsText)
{
    int out = 0;
    char* text = nullptr;
    const std::vector<LoggedCall> calls {
        { [] { vornstbapi_play("http://host/a.mp4"); }, "vornstbapi_play(\"http://host/a.mp4\")" },
        { [] { vornstbapi_play(nullptr); }, "vornstbapi_play(NULL)" },
        { [] { vornstbapi_setClipRect(0, -5, 720, 576); }, "vornstbapi_setClipRect(0, -5, 720, 576)" },
        { [&] { vornstbapi_getVolume(&out); }, "vornstbapi_getVolume()" },
        { [&] { vornstbapi_getDefaultAudioLanguage(&text); }, "vornstbapi_getDefaultAudioLanguage()" },
        { [] { vornstbapi_stop(); }, "vornstbapi_stop()" },
        { [] { vornstbapi_setPlaybackEventCallback(RecordReport); }, "vornstbapi_setPlaybackEventCallback(callback)" },
        { [] { vornstbapi_setPlaybackEventCallback(nullptr); }, "vornstbapi_setPlaybackEventCallback(NULL)" },
        { [] { ReadState(); }, "vornstbapi_getPlaybackState()" },
    };
    std::vector<std::string> expected;
    for (const LoggedCall& call : calls) {
        // Calls and expected lines grow together, so the comparison below checks the order of the
        // log as well as its text.
        call.call();
        expected.push_back(call.logged);
    }
    EXPECT_EQ(expected, m_Player.Calls());
    EXPECT_EQ(2, m_Player.CallCount("vornstbapi_play"));
    EXPECT_FALSE(m_Player.WasCalled("vornstbapi_pause"));
    // Works because the state read is the last entry of the table and the only one of its kind.
    // Add new entries above it.
    expected.pop_back();
    EXPECT_EQ(expected, m_Player.CallsExceptStateReads());
    m_Player.ClearCalls();
    EXPECT_TRUE(m_Player.Calls().empty());
}

TEST_F(FakePlayerTest, StateAfterOnlyOnSuccessAndHooksAlways)
{
    m_Player.SetStateAfter("vornstbapi_play", VORNSTBAPI_STATE_INITIALIZING);
    int hookRuns = 0;
    m_Player.OnCall("vornstbapi_play", [&] {
        ++hookRuns;
        m_Player.QueueStates({ 6, 3 }); // the fake's lock is free here
    });
    // Fails only the first play; the second finds the queue empty and returns the default 0.
    m_Player.QueueResults("vornstbapi_play", { 1001 });
    EXPECT_EQ(1001, vornstbapi_play("u"));
    EXPECT_EQ(6, m_Player.State()) << "the hook ran, the state after did not";
    // Also drops the 6 and 3 queued by the first hook run, so the 6 read below must come from the
    // second.
    m_Player.SetState(VORNSTBAPI_STATE_STOPPED);
    EXPECT_EQ(0, vornstbapi_play("u"));
    EXPECT_EQ(2, hookRuns);
    EXPECT_EQ(6, ReadState()) << "hooks run after the state change";
}

TEST_F(FakePlayerTest, RegistrationCapturesTheCallbackUnlessRefused)
{
    EXPECT_EQ(nullptr, m_Player.Callback());
    EXPECT_FALSE(m_Player.Report(1, 2, 1));
    // Refuses only the first registration, so the same callback can be accepted by the second
    // call.
    m_Player.QueueResults("vornstbapi_setPlaybackEventCallback", { 1001 });
    EXPECT_EQ(1001, vornstbapi_setPlaybackEventCallback(RecordReport));
    EXPECT_EQ(nullptr, m_Player.Callback());
    EXPECT_EQ(0, vornstbapi_setPlaybackEventCallback(RecordReport));
    EXPECT_EQ(&RecordReport, m_Player.Callback());
}

TEST_F(FakePlayerTest, LibraryThreadDeliversInOrderOffTheCallersThread)
{
    g_Reports.clear();
    vornstbapi_setPlaybackEventCallback(RecordReport);
    // Runs the callback before returning, so this report is first in g_Reports and carries the
    // test's own thread id.
    ASSERT_TRUE(m_Player.Report(1, 2, 1));
    m_Player.ReportFromLibraryThread(2, 6, 1);
    // MoveTo reports the state it finds as the previous one, so this supplies the 6 in 631. No
    // report is made here.
    m_Player.SetState(VORNSTBAPI_STATE_BUFFERING);
    m_Player.MoveTo(VORNSTBAPI_STATE_PLAYING);
    m_Player.MoveTo(VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_EVENT_END_OF_MEDIA);
    // Needed before g_Reports is read: until this returns, the library thread may still be
    // appending to it.
    m_Player.WaitForLibraryThread();
    EXPECT_EQ(VORNSTBAPI_STATE_DEINITIALIZING, m_Player.State());

    // Has to stop the test on a wrong size, since the next lines index four elements.
    ASSERT_EQ(4u, g_Reports.size());
    const std::vector<int> triples { g_Reports[0].first, g_Reports[1].first, g_Reports[2].first, g_Reports[3].first };
    EXPECT_EQ((std::vector<int> { 121, 261, 631, 384 }), triples);
    EXPECT_EQ(std::this_thread::get_id(), g_Reports[0].second);
    EXPECT_NE(std::this_thread::get_id(), g_Reports[1].second);
    EXPECT_EQ(g_Reports[1].second, g_Reports[3].second) << "one library thread";
    EXPECT_EQ(3, m_Player.DeliveredReports());

    // The callback is looked up at delivery, so the report made after this finds none and is
    // counted as dropped.
    vornstbapi_setPlaybackEventCallback(nullptr);
    m_Player.ReportFromLibraryThread(8, 1, 1);
    m_Player.WaitForLibraryThread();
    EXPECT_EQ(1, m_Player.DroppedReports());
}

// Each call stays inside the library until the other has entered too.
TEST_F(FakePlayerTest, OverlappingCallsAreCounted)
{
    // Two calls in sequence do not overlap, so the maximum stays at 1 however many calls are made.
    vornstbapi_setVolume(1);
    vornstbapi_setVolume(2);
    EXPECT_EQ(1, m_Player.MaxConcurrentCalls());

    std::atomic<int> inside(0);
    // Hooks run while their call still counts as in progress, so waiting here for both threads
    // makes the overlap certain instead of a matter of timing. It relies on hooks running without
    // the fake's lock, which the second call needs in order to enter.
    m_Player.OnCall("vornstbapi_setVolume", [&] {
        ++inside;
        while (inside < 2) {
            std::this_thread::yield();
        }
    });
    std::thread first([] { vornstbapi_setVolume(3); });
    std::thread second([] { vornstbapi_setVolume(4); });
    // Both threads must end before the test returns, because the hook refers to the local counter.
    first.join();
    second.join();
    EXPECT_EQ(2, m_Player.MaxConcurrentCalls());
}

TEST_F(FakePlayerTest, ResetForgetsTheScript)
{
    // Changes an out-value, the state, a result, a state after a call and the callback, so that
    // the checks after Reset can look for a trace of each.
    vornstbapi_setVolume(10);
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);
    m_Player.SetResult("vornstbapi_setVolume", 1);
    m_Player.SetStateAfter("vornstbapi_stop", VORNSTBAPI_STATE_PAUSED);
    vornstbapi_setPlaybackEventCallback(RecordReport);
    m_Player.Reset();
    EXPECT_EQ(VORNSTBAPI_STATE_STOPPED, m_Player.State());
    EXPECT_TRUE(m_Player.Calls().empty());
    EXPECT_EQ(nullptr, m_Player.Callback());
    int volume = -1;
    vornstbapi_getVolume(&volume);
    EXPECT_EQ(0, volume);
    // Would return 1 if the standing result had survived the reset.
    EXPECT_EQ(0, vornstbapi_setVolume(10));
    // Would move the player to paused if the earlier SetStateAfter were still in force.
    vornstbapi_stop();
    EXPECT_EQ(VORNSTBAPI_STATE_STOPPED, m_Player.State());
}

// Each member that takes a function's name, with a name the library lacks.
const std::function<void(FakePlayer&, const std::string&)> NAMED_MEMBERS[] = {
    [](FakePlayer& p, const std::string& f) { p.SetResult(f, 1); },
    [](FakePlayer& p, const std::string& f) { p.QueueResults(f, { 1 }); },
    [](FakePlayer& p, const std::string& f) { p.SetOutValue(f, { 1 }); },
    [](FakePlayer& p, const std::string& f) { p.SetStateAfter(f, VORNSTBAPI_STATE_PLAYING); },
    [](FakePlayer& p, const std::string& f) { p.OnCall(f, [] {}); },
    [](FakePlayer& p, const std::string& f) { p.CallsTo(f); },
    [](FakePlayer& p, const std::string& f) { p.CallCount(f); },
    [](FakePlayer& p, const std::string& f) { p.WasCalled(f); },
};

TEST_F(FakePlayerTest, NamesThatTheLibraryLacksFailLoudly)
{
    for (const auto& member : NAMED_MEMBERS) {
        // A misspelt name, with two letters swapped.
        EXPECT_THROW(member(m_Player, "vornstbapi_plya"), std::invalid_argument);
        // The function exists, but the name lacks its prefix, and only the full library name is
        // accepted.
        EXPECT_THROW(member(m_Player, "setVolume"), std::invalid_argument);
        // The same member accepts a correct name, which shows that the exceptions above come from
        // the name and not from the other arguments.
        EXPECT_NO_THROW(member(m_Player, "vornstbapi_setVolume"));
    }
    // Scripting a function or asking about it must not add a call to the log.
    EXPECT_FALSE(m_Player.WasCalled("vornstbapi_setVolume"));
}

} // namespace
