// SPDX-License-Identifier: MIT
// Player libraries that misbehave in the ways a box's library can: state
// reads that block for seconds, reports from several threads at once,
// reports on the caller's thread from inside a library call, a flood of
// reports while an element is destroyed, reports to a callback that was
// unregistered, and calls that succeed without writing their out-values.
// In each case the plug-in must not crash, must not keep the browser
// longer than its designed bounds, must send no event to an element that
// is gone or does not own the player, and must account for every report
// (handled by the controller or refused by the full queue): the stress
// test's verdict.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BrowserDriver.h"
#include "DispatchControl.h"
#include "EventAudit.h"
#include "FakePlayer.h"
#include "LogTally.h"
#include "PlayerScript.h"
#include "RunVerdict.h"
#include "StderrCapture.h"
#include "VirtualTime.h"

namespace {

const char* const STATE_READ = "vornstbapi_getPlaybackState";
// The adapter's dispatch thread sleeps this long when its queue is empty.
const useconds_t DISPATCH_IDLE_US = 50000;
const std::chrono::milliseconds HANG_GUARD(10000);

BrowserCommand Command(BrowserCommand::Operation operation, int slot, double value = 0.0)
{
    const OVB_Rect rect = { 100, 100, 640, 360 };
    return BrowserCommand { operation, slot, value, rect, rect };
}

// Random reports over the player's states and the events that matter.
std::vector<std::vector<int>> RandomTriples(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::vector<std::vector<int>> triples;
    for (int index = 0; index < count; ++index) {
        const int previous = VORNSTBAPI_STATE_STOPPED + static_cast<int>(random() % 8);
        const int next = VORNSTBAPI_STATE_STOPPED + static_cast<int>(random() % 8);
        const int event = VORNSTBAPI_EVENT_NONE + static_cast<int>(random() % 11);
        triples.push_back({ previous, next, event });
    }
    return triples;
}

// A browser with a few elements, the plug-in's lines captured, and the
// verdict at the end.
class HostilePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Player.Reset();
        PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
        m_Capture.reset(new StderrCapture);
        m_Driver.reset(new BrowserDriver(m_Audit, 3));
    }

    void TearDown() override
    {
        m_Player.Reset();
    }

    void Perform(BrowserCommand::Operation operation, int slot, double value = 0.0)
    {
        m_Driver->Perform(Command(operation, slot, value));
    }

    // Two elements, the first one owning the playing player.
    void StartOwner()
    {
        Perform(BrowserCommand::NEW, 0);
        Perform(BrowserCommand::NEW, 1);
        Perform(BrowserCommand::PLAY, 0);
        m_Reports += m_Player.Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
    }

    // Every element destroyed, the backend shut down, then the verdict over
    // the whole run.
    void ExpectVerdict()
    {
        m_Driver->Finish();
        m_Player.WaitForLibraryThread();
        m_Tally.AddLines(m_Capture->Lines());
        m_Capture.reset();
        const RunVerdict verdict(*m_Driver, m_Audit, m_Tally, m_Reports + m_Player.DeliveredReports());
        EXPECT_TRUE(verdict.Passed()) << verdict.Text();
    }

    VirtualTime m_Time;
    FakePlayer& m_Player = FakePlayer::Get();
    EventAudit m_Audit;
    LogTally m_Tally;
    std::unique_ptr<StderrCapture> m_Capture;
    std::unique_ptr<BrowserDriver> m_Driver;
    std::atomic<long long> m_Reports { 0 };
};

// Four threads of the library report at once while the browser keeps
// commanding; the queue is bounded, so some reports may be refused.
TEST_F(HostilePlayerTest, ReportsFromSeveralLibraryThreadsAtOnce)
{
    StartOwner();
    std::thread reporters([this] { m_Reports += m_Player.ReportFromThreads(4, RandomTriples(7, 2000)); });
    for (int round = 0; round < 50; ++round) {
        Perform(BrowserCommand::SET_VOLUME, 0, 0.5);
        Perform(BrowserCommand::GET_POSITION, round % 2);
        Perform(round % 10 == 9 ? BrowserCommand::PLAY : BrowserCommand::PAUSE, round % 3 == 0 ? 1 : 0);
    }
    reporters.join();
    ExpectVerdict();
}

// The library reports on the caller's thread from inside calls that the
// browser's thread and the dispatch thread make, while the adapter holds
// its call lock: the report must only be queued.
TEST_F(HostilePlayerTest, ReportsOnTheCallersThreadInsideLibraryCalls)
{
    const char* const functions[] = { STATE_READ, "vornstbapi_play", "vornstbapi_stop", "vornstbapi_setVolume",
        "vornstbapi_setWindowRect", "vornstbapi_canPause" };
    auto budget = std::make_shared<std::atomic<int>>(400);
    for (const char* function : functions) {
        m_Player.OnCall(function, [this, budget] {
            if (--*budget >= 0) {
                m_Reports += m_Player.Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING,
                    VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED);
            }
        });
    }
    StartOwner();
    for (int round = 0; round < 20; ++round) {
        Perform(BrowserCommand::SET_RECT, round % 2);
        Perform(BrowserCommand::SET_VOLUME, 0, 0.25);
        Perform(BrowserCommand::PLAY, round % 2);
        Perform(BrowserCommand::PAUSE, round % 2);
    }
    ExpectVerdict();
    EXPECT_LT(*budget, 0) << "the hooks made fewer reports than planned";
}

// While the owner is destroyed, the library floods the plug-in from its own
// thread and from inside the stop on the browser's thread: the destroyed
// element hears nothing after g_destroy returns.
TEST_F(HostilePlayerTest, ReportFloodWhileTheOwnerIsDestroyed)
{
    StartOwner();
    m_Player.OnCall("vornstbapi_stop", [this] {
        for (const std::vector<int>& triple : RandomTriples(11, 150)) {
            m_Reports += m_Player.Report(triple[0], triple[1], triple[2]);
        }
    });
    for (const std::vector<int>& triple : RandomTriples(13, 300)) {
        m_Player.ReportFromLibraryThread(triple[0], triple[1], triple[2]);
    }
    Perform(BrowserCommand::DESTROY, 0);
    m_Player.WaitForLibraryThread();
    ExpectVerdict();
}

// State reads that return 0 without a state: the plug-in must act as if
// the state were unknown, never on whatever its variable held. What it held
// is not repeatable (leftovers of the stack), so the library also reports
// what it found there: nothing that could pass for a state.
struct UnwrittenCase {
    const char* m_Name;
    BrowserCommand::Operation m_Operation;
    const char* m_NotCalled;
};

const UnwrittenCase UNWRITTEN_STATE_CASES[] = {
    { "DisplayRect", BrowserCommand::SET_RECT, "vornstbapi_setWindowRect" },
    { "Volume", BrowserCommand::SET_VOLUME, "vornstbapi_setVolume" },
    { "Rate", BrowserCommand::SET_RATE, "vornstbapi_setSpeed" },
    { "Pause", BrowserCommand::PAUSE, "vornstbapi_pause" },
};

TEST_F(HostilePlayerTest, StateReadsThatReturnNoStateCountAsUnknown)
{
    StartOwner();
    m_Player.LeaveOutValuesUnwritten(STATE_READ);
    for (const UnwrittenCase& unwritten : UNWRITTEN_STATE_CASES) {
        SCOPED_TRACE(unwritten.m_Name);
        m_Player.ClearCalls();
        m_Driver->Perform(Command(unwritten.m_Operation, 0, 1.0));
        EXPECT_FALSE(m_Player.WasCalled(unwritten.m_NotCalled));
    }
    const std::vector<int> found = m_Player.ValuesFoundUnwritten();
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(std::vector<int>(found.size(), 0), found) << "state variables the plug-in left unset";
    ExpectVerdict();
}

// One element driven through the backend table directly, for the cases
// that look at what a single call returns or costs.
class OneElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Player.Reset();
        PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
        ASSERT_EQ(0, VideoInitialize(&m_Browser, &m_Table));
    }

    void TearDown() override
    {
        DispatchControl::Uninstall();
        m_Player.Reset();
        PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
        for (OVB_t* element : { &m_Element, &m_Other }) {
            if (element->plugin_instance != nullptr) {
                m_Table.destroy(element);
            }
        }
        VideoShutdown();
        m_Player.Reset();
    }

    int New(OVB_t& element)
    {
        char name[] = "url";
        char value[] = "http://box.local/clip.mp4";
        char* argn[] = { name };
        char* argv[] = { value };
        m_Audit.Creating(&element, &element == &m_Element ? 1 : 2);
        const int result = m_Table.new_instance(&element, 1, argn, argv, 0);
        m_Audit.Created(&element, result == 0);
        return result;
    }

    int Play(OVB_t& element)
    {
        m_Audit.Playing(&element);
        const int result = m_Table.play(&element);
        m_Audit.Played(&element, true);
        return result;
    }

    VirtualTime m_Time;
    FakePlayer& m_Player = FakePlayer::Get();
    EventAudit m_Audit;
    BrowserVideoFuncs m_Browser = { static_cast<int>(sizeof(BrowserVideoFuncs)), OVB_INTERFACE_VERSION,
        EventAudit::Notify };
    VideoBackendFuncs m_Table;
    OVB_t m_Element = { nullptr };
    OVB_t m_Other = { nullptr };
};

TEST_F(OneElementTest, GettersThatReturnNoValueGiveWhatThePluginAssumes)
{
    m_Player.LeaveOutValuesUnwritten("vornstbapi_getScreenSize");
    m_Player.SetVideoMode(0);
    ASSERT_EQ(0, New(m_Element));
    ASSERT_EQ(0, Play(m_Element));
    for (const char* getter :
        { "vornstbapi_getPositionInSeconds", "vornstbapi_getLengthInSeconds", "vornstbapi_canPause" }) {
        m_Player.LeaveOutValuesUnwritten(getter);
    }
    m_Player.SetPosition(42);
    m_Player.SetLength(600);
    m_Player.SetCanPause(1);
    // The first "playing" report asks whether the media can be paused; the
    // reaction is over when the dispatch thread next idles after that.
    // The hooks outlive the test's body, hence shared state.
    struct Reaction {
        std::atomic<bool> m_Asked { false };
        std::atomic<bool> m_IdleSeen { false };
        std::promise<void> m_Over;
    };
    auto reaction = std::make_shared<Reaction>();
    std::future<void> over = reaction->m_Over.get_future();
    m_Player.OnCall("vornstbapi_canPause", [reaction] { reaction->m_Asked = true; });
    m_Time.OnSleep([reaction](useconds_t microseconds) {
        if (microseconds == DISPATCH_IDLE_US && reaction->m_Asked && !reaction->m_IdleSeen.exchange(true)) {
            reaction->m_Over.set_value();
        }
    });
    ASSERT_TRUE(m_Player.Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE));
    ASSERT_EQ(std::future_status::ready, over.wait_for(HANG_GUARD));

    double position = -1.0;
    double duration = -1.0;
    EXPECT_EQ(0, m_Table.get_position(&m_Element, &position));
    EXPECT_EQ(0.0, position);
    EXPECT_EQ(0, m_Table.get_duration(&m_Element, &duration));
    EXPECT_TRUE(std::isnan(duration));
    // An unanswered "can pause" leaves 0, "cannot": the media is taken for
    // a live stream, which a pause stops.
    m_Player.ClearCalls();
    EXPECT_EQ(0, m_Table.pause(&m_Element));
    EXPECT_TRUE(m_Player.WasCalled("vornstbapi_stop"));
    EXPECT_FALSE(m_Player.WasCalled("vornstbapi_pause"));
    // An unanswered screen size leaves code 0: the size of video mode 0.
    const OVB_Rect wide = { 0, 0, 1280, 720 };
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);
    m_Player.ClearCalls();
    m_Table.set_display_rect(&m_Element, wide, wide, nullptr);
    EXPECT_EQ(std::vector<std::string> { "vornstbapi_setWindowRect(0, 0, 720, 480)" },
        m_Player.CallsTo("vornstbapi_setWindowRect"));
    EXPECT_EQ(std::vector<std::string>(), m_Audit.Violations());
}

// Every state read blocks for BLOCKED_READ_MS of virtual time. Each browser
// call then takes its own state reads times that, plus its designed sleeps
// (a transition's polls, the stop loop's pauses), and no more: nothing in
// the plug-in waits on a clock. The most reads and sleeps of each call are
// those of docs/faults.md: a transition reads once to check and up to 30
// times while it waits 3 s; a hand-over first stops the previous owner,
// here at the stop loop's first attempt.
const long long BLOCKED_READ_MS = 2000;

struct BlockedCall {
    const char* m_Name;
    std::function<int(VideoBackendFuncs&, OVB_t&, OVB_t&)> m_Call;
    int m_MostReads;
    long long m_MostSleepMs;
};

const OVB_Rect WINDOW = { 100, 100, 640, 360 };

const BlockedCall BLOCKED_CALLS[] = {
    { "g_new",
        [](VideoBackendFuncs& table, OVB_t&, OVB_t& other) {
            char name[] = "url";
            char value[] = "http://box.local/other.mp4";
            char* argn[] = { name };
            char* argv[] = { value };
            return table.new_instance(&other, 1, argn, argv, 0);
        },
        0, 0 },
    { "g_set_volume of an element without the player",
        [](VideoBackendFuncs& table, OVB_t&, OVB_t& other) { return table.set_volume(&other, 0.5); }, 0, 0 },
    { "g_play, start", [](VideoBackendFuncs& table, OVB_t& element, OVB_t&) { return table.play(&element); }, 38,
        3000 },
    { "g_get_position, asking the player",
        [](VideoBackendFuncs& table, OVB_t& element, OVB_t&) {
            double seconds = 0.0;
            return table.get_position(&element, &seconds);
        },
        1, 0 },
    { "g_get_duration",
        [](VideoBackendFuncs& table, OVB_t& element, OVB_t&) {
            double seconds = 0.0;
            return table.get_duration(&element, &seconds);
        },
        1, 0 },
    { "g_set_volume", [](VideoBackendFuncs& table, OVB_t& element, OVB_t&) { return table.set_volume(&element, 0.5); },
        1, 0 },
    { "g_set_playback_rate",
        [](VideoBackendFuncs& table, OVB_t& element, OVB_t&) { return table.set_playback_rate(&element, 2.0); }, 2, 0 },
    { "g_set_display_rect",
        [](VideoBackendFuncs& table, OVB_t& element, OVB_t&) {
            return table.set_display_rect(&element, WINDOW, WINDOW, nullptr);
        },
        3, 0 },
    { "g_set_position",
        [](VideoBackendFuncs& table, OVB_t& element, OVB_t&) { return table.set_position(&element, 30.0); }, 2, 0 },
    { "g_pause", [](VideoBackendFuncs& table, OVB_t& element, OVB_t&) { return table.pause(&element); }, 31, 3000 },
    { "g_play, resume", [](VideoBackendFuncs& table, OVB_t& element, OVB_t&) { return table.play(&element); }, 31,
        3000 },
    { "g_play of another element, hand-over",
        [](VideoBackendFuncs& table, OVB_t&, OVB_t& other) { return table.play(&other); }, 70, 6100 },
    { "g_play back, the player never starting",
        [](VideoBackendFuncs& table, OVB_t& element, OVB_t&) {
            FakePlayer::Get().SetStateAfter("vornstbapi_play", VORNSTBAPI_STATE_STOPPED);
            return table.play(&element);
        },
        70, 6100 },
};

TEST_F(OneElementTest, BlockingStateReadsCostTheBrowserOnlyTheirOwnTime)
{
    // The hooks outlive the test's body (the teardown still sleeps and
    // reads), hence shared counts.
    struct Costs {
        std::atomic<int> m_Reads { 0 };
        std::atomic<long long> m_SleptUs { 0 };
    };
    auto costs = std::make_shared<Costs>();
    std::atomic<int>& reads = costs->m_Reads;
    std::atomic<long long>& sleptUs = costs->m_SleptUs;
    const std::thread::id browser = std::this_thread::get_id();
    VirtualTime* time = &m_Time;
    m_Player.OnCall(STATE_READ, [time, browser, costs] {
        if (std::this_thread::get_id() == browser) {
            ++costs->m_Reads;
            time->Advance(BLOCKED_READ_MS);
        }
    });
    m_Time.OnSleep([browser, costs](useconds_t microseconds) {
        if (std::this_thread::get_id() == browser) {
            costs->m_SleptUs += microseconds;
        }
    });
    ASSERT_EQ(0, New(m_Element));
    std::printf("[ BLOCKED  ] every state read blocks %lld ms:\n", BLOCKED_READ_MS);
    for (const BlockedCall& call : BLOCKED_CALLS) {
        SCOPED_TRACE(call.m_Name);
        const int readsBefore = reads;
        const long long sleptBefore = sleptUs;
        const long long before = m_Time.NowUs();
        call.m_Call(m_Table, m_Element, m_Other);
        const long long tookMs = (m_Time.NowUs() - before) / 1000;
        const int callReads = reads - readsBefore;
        const long long sleptMs = (sleptUs - sleptBefore) / 1000;
        std::printf("[ BLOCKED  ] %-45s %2d reads, %4lld ms of sleeps: %6.1f s\n", call.m_Name, callReads, sleptMs,
            static_cast<double>(callReads * BLOCKED_READ_MS + sleptMs) / 1000.0);
        EXPECT_LE(callReads, call.m_MostReads);
        EXPECT_LE(sleptMs, call.m_MostSleepMs);
        // The dispatch thread idles meanwhile, moving the shared clock on
        // too; the browser's own share is all of the rest.
        EXPECT_GE(tookMs, callReads * BLOCKED_READ_MS + sleptMs);
    }
}

// The library reports to the adapter's callback after the last element went
// and the adapter unregistered. The reports stay queued, as designed, and
// the next dispatch thread delivers them to the next controller, after the
// next element started its media. They were queued before that start, so
// they are about the old media: the old "playback end" ends nothing, and
// the element pauses and plays on. Lock-step makes the order certain; left
// to itself the new thread usually delivers them before the start.
TEST_F(OneElementTest, ReportsAfterUnregistrationLeaveTheNextElementsMediaPlaying)
{
    DispatchControl::Install(m_Time);
    ASSERT_EQ(0, New(m_Element));
    ASSERT_EQ(0, Play(m_Element));
    ASSERT_TRUE(m_Player.Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE));
    DispatchControl::Drain();
    m_Audit.Destroying(&m_Element);
    ASSERT_EQ(0, m_Table.destroy(&m_Element));
    m_Audit.Destroyed(&m_Element);
    ASSERT_EQ(nullptr, m_Player.Callback());

    EXPECT_TRUE(
        m_Player.ReportToLastCallback(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_FINISHED, VORNSTBAPI_EVENT_NONE));
    EXPECT_TRUE(m_Player.ReportToLastCallback(VORNSTBAPI_STATE_FINISHED, VORNSTBAPI_STATE_DEINITIALIZING,
        VORNSTBAPI_EVENT_END_OF_MEDIA));
    ASSERT_EQ(0, New(m_Other));
    ASSERT_EQ(0, Play(m_Other));
    DispatchControl::Drain();
    ASSERT_TRUE(m_Player.Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE));
    DispatchControl::Drain();
    const int pause = m_Table.pause(&m_Other);
    const int play = m_Table.play(&m_Other);

    EXPECT_EQ((std::vector<int> { OVB_EVENT_VIDEO_RESIZE, OVB_EVENT_VIDEO_RESIZE, OVB_EVENT_DURATION_CHANGE,
                  OVB_EVENT_SEEK_COMPLETE }),
        m_Audit.EventsFor(&m_Other));
    EXPECT_EQ(std::vector<std::string>(), m_Audit.Violations());
    EXPECT_EQ(0, pause);
    EXPECT_EQ(0, play);
    DispatchControl::Uninstall();
}

// The process cannot start the adapter's dispatch thread: the controller
// says so, leaves the library without the adapter's callback, and works
// without reports; the next controller registers again.
TEST_F(OneElementTest, DispatchThreadThatCannotStartLeavesTheLibraryUnregistered)
{
    VideoShutdown();
    m_Player.ClearCalls();
    DispatchControl::FailNextStart();
    std::vector<std::string> lines;
    {
        StderrCapture capture;
        ASSERT_EQ(0, New(m_Element));
        EXPECT_EQ(0, Play(m_Element));
        lines = capture.LinesWith("failed to register callback");
    }
    EXPECT_EQ(
        std::vector<std::string> { "[ERROR] PlaybackController::PlaybackController(): failed to register callback\n" },
        lines);
    EXPECT_FALSE(DispatchControl::DispatchThreadAlive());
    EXPECT_EQ(nullptr, m_Player.Callback());
    EXPECT_EQ((std::vector<std::string> { "vornstbapi_setPlaybackEventCallback(callback)",
                  "vornstbapi_setPlaybackEventCallback(NULL)" }),
        m_Player.CallsTo("vornstbapi_setPlaybackEventCallback"));
    EXPECT_TRUE(m_Player.WasCalled("vornstbapi_play"));
    EXPECT_FALSE(m_Player.Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE));

    m_Audit.Destroying(&m_Element);
    ASSERT_EQ(0, m_Table.destroy(&m_Element));
    m_Audit.Destroyed(&m_Element);
    ASSERT_EQ(0, New(m_Element));
    EXPECT_EQ(0, Play(m_Element));
    EXPECT_TRUE(DispatchControl::DispatchThreadAlive());
    EXPECT_NE(nullptr, m_Player.Callback());
}

} // namespace
