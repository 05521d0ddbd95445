// SPDX-License-Identifier: MIT
// What the browser sees in ordinary flows: elements that hand the player to
// each other, seek, pause and play again, live streams, a player that
// refuses or never gets where it is asked to go. Every flow goes through
// the backend table; the fake player reports its state changes from its
// library thread, as a box does, and the reports travel through the
// adapter's queue to the dispatch thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BackendTest.h"
#include "PlayerScript.h"
#include "RecordingBrowser.h"
#include "StderrCapture.h"
#include "TestElement.h"
#include "support/LogSettings.h"

namespace {

const useconds_t STOP_PAUSE_US = 100000;
const useconds_t QUEUE_POLL_US = 50000;
const std::chrono::seconds LIMIT(10);

const int RESIZE = OVB_EVENT_VIDEO_RESIZE;
const int DURATION = OVB_EVENT_DURATION_CHANGE;
const int SEEKED = OVB_EVENT_SEEK_COMPLETE;
const int ENDED = OVB_EVENT_PLAYBACK_END;

const char* const REACTION = "void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
                             "vornstbapi_playbackState, vornstbapi_playbackEvent)";

typedef std::vector<int> Types;
typedef std::vector<std::string> Calls;

bool WaitUntil(const std::function<bool()>& condition)
{
    const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + LIMIT;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

class BrowserFlowTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        m_BrowserThread = std::this_thread::get_id();
        m_Time.OnSleep([this](useconds_t microseconds) { OnSleep(microseconds); });
    }

    void TearDown() override
    {
        OpenQueue();
        BackendTest::TearDown();
    }

    // Waits until the dispatch thread has handled every report the player
    // made so far: the reports are in the adapter's queue, and the
    // dispatch thread has since begun two of its empty-queue polls, the
    // second one after a look into the queue that found them.
    void Settle()
    {
        Player().WaitForLibraryThread();
        const int polls = m_Time.SleepCount(QUEUE_POLL_US);
        EXPECT_TRUE(WaitUntil([this, polls] { return m_Time.SleepCount(QUEUE_POLL_US) >= polls + 2; }))
            << "the dispatch thread did not come back to its queue";
    }

    // Holds the dispatch thread in its empty-queue poll, where it holds no
    // lock, so that reports the player makes meanwhile stay queued.
    void HoldQueue()
    {
        m_QueueHeld = true;
        EXPECT_TRUE(WaitUntil([this] { return m_DispatchWaiting.load(); })) << "the dispatch thread was not held";
    }

    void OpenQueue()
    {
        m_QueueHeld = false;
    }

    // The stop of a box's player reports its deinitialisation by "external
    // action", then "stopped"; like the 100 ms pause after each stop
    // attempt does on the box, the pause lets the dispatch thread handle
    // every report queued before it.
    void StopLikeABox()
    {
        Player().OnCall("vornstbapi_stop", [] {
            if (FakePlayer::Get().State() == VORNSTBAPI_STATE_STOPPED) {
                FakePlayer::Get().ReportFromLibraryThread(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING,
                    VORNSTBAPI_EVENT_EXTERNAL_ACTION);
                FakePlayer::Get().ReportFromLibraryThread(VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_STATE_STOPPED,
                    VORNSTBAPI_EVENT_NONE);
            }
        });
        m_SettleInStopPauses = true;
    }

    // The player's reports of a start: it opens the media, buffers, plays
    // and then knows the length.
    void ReportStart()
    {
        Report(VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_INITIALIZING);
        Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
        Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
        Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED);
    }

    // The player's reports of a seek it took while playing.
    void ReportSeekDone()
    {
        Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_SEEKING);
        Report(VORNSTBAPI_STATE_SEEKING, VORNSTBAPI_STATE_BUFFERING);
        Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
    }

    // The player moves to next and reports it from its library thread.
    void Report(int previous, int next, int event = VORNSTBAPI_EVENT_NONE)
    {
        Player().SetState(next);
        Player().ReportFromLibraryThread(previous, next, event);
    }

    // Back to a player that follows every transition at once.
    static void FollowingPlayerAgain()
    {
        PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
        FakePlayer::Get().SetCanPause(1);
    }

    void PlayAndStart(TestElement& element)
    {
        ASSERT_EQ(0, m_Table.play(element.Handle()));
        ReportStart();
        Settle();
    }

    // The events the element received after the first count.
    static Types EventsAfter(TestElement& element, size_t count)
    {
        const Types types = RecordingBrowser::TypesFor(element.Handle());
        return count < types.size() ? Types(types.begin() + count, types.end()) : Types();
    }

    static size_t EventCount(TestElement& element)
    {
        return RecordingBrowser::TypesFor(element.Handle()).size();
    }

    // Three position queries in a row, so that one of them reaches the
    // controller whatever the element's cache held.
    std::vector<double> Positions(TestElement& element)
    {
        std::vector<double> positions;
        for (int query = 0; query < 3; ++query) {
            double seconds = -1.0;
            EXPECT_EQ(0, m_Table.get_position(element.Handle(), &seconds));
            positions.push_back(seconds);
        }
        return positions;
    }

    std::thread::id m_BrowserThread;
    std::atomic<bool> m_SettleInStopPauses { false };
    std::atomic<bool> m_QueueHeld { false };
    std::atomic<bool> m_DispatchWaiting { false };

private:
    void OnSleep(useconds_t microseconds)
    {
        const bool onBrowserThread = std::this_thread::get_id() == m_BrowserThread;
        if (onBrowserThread && microseconds == STOP_PAUSE_US && m_SettleInStopPauses) {
            OpenQueue();
            Settle();
        }
        if (!onBrowserThread && microseconds == QUEUE_POLL_US && m_QueueHeld) {
            m_DispatchWaiting = true;
            WaitUntil([this] { return !m_QueueHeld; });
            m_DispatchWaiting = false;
        }
    }
};

// ---- Hand-over ------------------------------------------------------------

// The previous owner's stop ends its own media, not the next owner's: the
// next media starts at its beginning and is a new start for its element.
TEST_F(BrowserFlowTest, HandedOverElementStartsAtTheBeginningWithOneSetOfStartEvents)
{
    TestElement first(m_Table);
    TestElement second(m_Table);
    ASSERT_EQ(0, first.NewWithUrl("http://media/first.mp4"));
    ASSERT_EQ(0, second.NewWithUrl("http://media/second.mp4"));
    PlayAndStart(first);
    StopLikeABox();
    const size_t firstEvents = EventCount(first);

    PlayAndStart(second);
    EXPECT_EQ(Calls {}, Player().CallsTo("vornstbapi_setPositionInSeconds"));
    EXPECT_EQ((Types { RESIZE, RESIZE, DURATION, SEEKED }), RecordingBrowser::TypesFor(second.Handle()));
    EXPECT_EQ(Types {}, EventsAfter(first, firstEvents));
}

struct EarlyPositionCase {
    const char* name;
    bool anotherElementPlayedBefore;
};

void PrintTo(const EarlyPositionCase& flow, std::ostream* out)
{
    *out << flow.name;
}

class EarlyPositionTest : public BrowserFlowTest, public ::testing::WithParamInterface<EarlyPositionCase> {};

// A position given before the element first plays is where its media
// starts, whether or not another element had the player before, and its
// "seek complete" reaches the element (at once: the player cannot seek
// before it plays).
TEST_P(EarlyPositionTest, IsAppliedOnceThePlayerFirstPlays)
{
    TestElement other(m_Table);
    TestElement element(m_Table);
    ASSERT_EQ(0, other.NewWithUrl("http://media/other.mp4"));
    ASSERT_EQ(0, element.NewWithUrl("http://media/element.mp4"));
    if (GetParam().anotherElementPlayedBefore) {
        PlayAndStart(other);
        StopLikeABox();
    }
    ASSERT_EQ(0, m_Table.set_position(element.Handle(), 42.0));

    ASSERT_EQ(0, m_Table.play(element.Handle()));
    EXPECT_EQ(Calls {}, Player().CallsTo("vornstbapi_setPositionInSeconds")) << "sought before the player plays";
    ReportStart();
    Settle();
    EXPECT_EQ(Calls { "vornstbapi_setPositionInSeconds(42)" }, Player().CallsTo("vornstbapi_setPositionInSeconds"));
    EXPECT_EQ((Types { RESIZE, SEEKED, RESIZE, DURATION, SEEKED }), RecordingBrowser::TypesFor(element.Handle()));
}

INSTANTIATE_TEST_SUITE_P(Flows, EarlyPositionTest,
    ::testing::Values(EarlyPositionCase { "first element to play", false },
        EarlyPositionCase { "after another element played", true }));

// ---- Seeks the player cannot take now -----------------------------------

struct KeptSeekCase {
    const char* name;
    // Brings the player where it cannot seek; the element plays.
    std::function<void(BrowserFlowTest&, TestElement&)> before;
    // Lets the player play again.
    std::function<void(BrowserFlowTest&, TestElement&)> after;
    Calls seeks;
    Types events;
};

void PrintTo(const KeptSeekCase& flow, std::ostream* out)
{
    *out << flow.name;
}

class KeptSeekTest : public BrowserFlowTest, public ::testing::WithParamInterface<KeptSeekCase> {
public:
    using BrowserFlowTest::PlayAndStart;
    using BrowserFlowTest::Report;
    using BrowserFlowTest::ReportSeekDone;
    using BrowserFlowTest::ReportStart;
    using BrowserFlowTest::Settle;
    const VideoBackendFuncs& Table() const
    {
        return m_Table;
    }
};

// The latest position is kept and the player goes there when it next
// plays; meanwhile the element reports that position, and each
// g_set_position gets its one "seek complete".
TEST_P(KeptSeekTest, ReachesThePlayerWhenItNextPlays)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    GetParam().before(*this, element);
    const size_t before = EventCount(element);
    Player().SetPosition(5);

    ASSERT_EQ(0, m_Table.set_position(element.Handle(), 30.0));
    EXPECT_EQ((std::vector<double> { 30.0, 30.0, 30.0 }), Positions(element));
    GetParam().after(*this, element);
    Settle();
    EXPECT_EQ(GetParam().seeks, Player().CallsTo("vornstbapi_setPositionInSeconds"));
    EXPECT_EQ((std::vector<double> { 30.0, 30.0, 30.0 }), Positions(element));
    EXPECT_EQ(GetParam().events, EventsAfter(element, before));
}

INSTANTIATE_TEST_SUITE_P(Flows, KeptSeekTest,
    ::testing::Values(KeptSeekCase { "while paused",
                          [](BrowserFlowTest& test, TestElement& element) {
                              KeptSeekTest& flow = static_cast<KeptSeekTest&>(test);
                              flow.PlayAndStart(element);
                              ASSERT_EQ(0, flow.Table().pause(element.Handle()));
                              flow.Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_PAUSED);
                              flow.Settle();
                          },
                          [](BrowserFlowTest& test, TestElement& element) {
                              KeptSeekTest& flow = static_cast<KeptSeekTest&>(test);
                              ASSERT_EQ(0, flow.Table().play(element.Handle()));
                              flow.Report(VORNSTBAPI_STATE_PAUSED, VORNSTBAPI_STATE_PLAYING);
                          },
                          Calls { "vornstbapi_setPositionInSeconds(30)" }, Types { SEEKED } },
        KeptSeekCase { "while the player still starts",
            [](BrowserFlowTest& test, TestElement& element) {
                KeptSeekTest& flow = static_cast<KeptSeekTest&>(test);
                ASSERT_EQ(0, flow.Table().play(element.Handle()));
                flow.Report(VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_INITIALIZING);
                flow.Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
                flow.Settle();
            },
            [](BrowserFlowTest& test, TestElement&) {
                static_cast<KeptSeekTest&>(test).Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
            },
            Calls { "vornstbapi_setPositionInSeconds(30)" }, Types { SEEKED, RESIZE, DURATION, SEEKED } },
        KeptSeekCase { "while the player still seeks an earlier position",
            [](BrowserFlowTest& test, TestElement& element) {
                KeptSeekTest& flow = static_cast<KeptSeekTest&>(test);
                flow.PlayAndStart(element);
                FakePlayer::Get().SetStateAfter("vornstbapi_setPositionInSeconds", VORNSTBAPI_STATE_SEEKING);
                ASSERT_EQ(0, flow.Table().set_position(element.Handle(), 10.0));
            },
            [](BrowserFlowTest& test, TestElement&) {
                KeptSeekTest& flow = static_cast<KeptSeekTest&>(test);
                flow.Report(VORNSTBAPI_STATE_SEEKING, VORNSTBAPI_STATE_BUFFERING);
                flow.Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
                flow.Settle();
                flow.ReportSeekDone();
            },
            Calls { "vornstbapi_setPositionInSeconds(10)", "vornstbapi_setPositionInSeconds(30)" },
            Types { SEEKED, SEEKED } }));

// ---- Seeks after the end -------------------------------------------------

struct LoopCase {
    const char* name;
    // The player is still closing the media when "playback end" arrives.
    bool stillDeinitializing;
};

void PrintTo(const LoopCase& flow, std::ostream* out)
{
    *out << flow.name;
}

class LoopTest : public BrowserFlowTest, public ::testing::WithParamInterface<LoopCase> {};

// A seek after the end (a looping video) starts the media again at the
// position once the player has stopped, whatever the player's timing; the
// seek completes once and the element's next play changes nothing.
TEST_P(LoopTest, SeekAfterTheEndRestartsTheMediaThereOnceThePlayerHasStopped)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    PlayAndStart(element);
    Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_EVENT_END_OF_MEDIA);
    if (!GetParam().stillDeinitializing) {
        Report(VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_STATE_STOPPED);
    }
    Settle();
    ASSERT_EQ(ENDED, RecordingBrowser::TypesFor(element.Handle()).back());
    const size_t atTheEnd = EventCount(element);

    EXPECT_EQ(0, m_Table.set_position(element.Handle(), 20.0));
    if (GetParam().stillDeinitializing) {
        EXPECT_EQ(1, Player().CallCount("vornstbapi_play")) << "started while the player still closes";
        Report(VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_STATE_STOPPED);
        Settle();
    }
    EXPECT_EQ(2, Player().CallCount("vornstbapi_play"));
    EXPECT_EQ(Types { SEEKED }, EventsAfter(element, atTheEnd));
    EXPECT_EQ((std::vector<double> { 20.0, 20.0, 20.0 }), Positions(element));
    ReportStart();
    Settle();
    EXPECT_EQ(Calls { "vornstbapi_setPositionInSeconds(20)" }, Player().CallsTo("vornstbapi_setPositionInSeconds"));
    EXPECT_EQ((Types { SEEKED, RESIZE, DURATION, SEEKED }), EventsAfter(element, atTheEnd));
    EXPECT_EQ(0, m_Table.play(element.Handle()));
    EXPECT_EQ(2, Player().CallCount("vornstbapi_play"));
}

INSTANTIATE_TEST_SUITE_P(Flows, LoopTest,
    ::testing::Values(LoopCase { "player already stopped", false }, LoopCase { "player still deinitializing", true }));

// ---- Requests the player cannot take now ---------------------------------

struct KeptRequestCase {
    const char* name;
    // Plays the element and runs the flow, checking the browser's results.
    std::function<void(BrowserFlowTest&, TestElement&)> flow;
    // Where the player is once it has settled.
    int state;
    // Starts, pauses and stops the player was asked for in all.
    int plays;
    int pauses;
    int stops;
};

void PrintTo(const KeptRequestCase& flow, std::ostream* out)
{
    *out << flow.name;
}

class KeptRequestTest : public BrowserFlowTest, public ::testing::WithParamInterface<KeptRequestCase> {
public:
    using BrowserFlowTest::HoldQueue;
    using BrowserFlowTest::OpenQueue;
    using BrowserFlowTest::PlayAndStart;
    using BrowserFlowTest::Report;
    using BrowserFlowTest::ReportStart;
    using BrowserFlowTest::Settle;
    using BrowserFlowTest::StopLikeABox;
    const VideoBackendFuncs& Table() const
    {
        return m_Table;
    }

    // A live stream: the player cannot pause it and refuses to.
    static void LiveStream()
    {
        FakePlayer::Get().SetCanPause(0);
        FakePlayer::Get().SetResult("vornstbapi_pause", 1001);
    }
};

// The player ends where the browser last asked it to be, and every command
// the player could not take only because it was busy returned 0.
TEST_P(KeptRequestTest, PlayerEndsWhereTheBrowserLastAskedItToBe)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip"));
    GetParam().flow(*this, element);
    Settle();
    EXPECT_EQ(GetParam().state, Player().State());
    EXPECT_EQ(GetParam().plays, Player().CallCount("vornstbapi_play"));
    EXPECT_EQ(GetParam().pauses, Player().CallCount("vornstbapi_pause"));
    EXPECT_EQ(GetParam().stops, Player().CallCount("vornstbapi_stop"));
}

INSTANTIATE_TEST_SUITE_P(Flows, KeptRequestTest,
    ::testing::Values(KeptRequestCase { "pause and play while the player still starts",
                          [](BrowserFlowTest& test, TestElement& element) {
                              KeptRequestTest& flow = static_cast<KeptRequestTest&>(test);
                              PlayerScript::FollowTransitions(VORNSTBAPI_STATE_INITIALIZING);
                              ASSERT_EQ(0, flow.Table().play(element.Handle()));
                              EXPECT_EQ(0, flow.Table().pause(element.Handle()));
                              EXPECT_EQ(0, flow.Table().play(element.Handle()));
                              flow.Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
                              flow.Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
                          },
                          VORNSTBAPI_STATE_PLAYING, 1, 0, 0 },
        KeptRequestCase { "play after a pause the player refused",
            [](BrowserFlowTest& test, TestElement& element) {
                KeptRequestTest& flow = static_cast<KeptRequestTest&>(test);
                flow.PlayAndStart(element);
                FakePlayer::Get().QueueResults("vornstbapi_pause", { 1001 });
                EXPECT_EQ(-1, flow.Table().pause(element.Handle()));
                EXPECT_EQ(0, flow.Table().play(element.Handle()));
                EXPECT_EQ(0, flow.Table().play(element.Handle()));
                EXPECT_EQ(0, FakePlayer::Get().CallCount("vornstbapi_resume"));
                EXPECT_EQ(0, flow.Table().pause(element.Handle()));
            },
            VORNSTBAPI_STATE_PAUSED, 1, 2, 0 },
        KeptRequestCase { "live stream played again while its pause's stop still closes it",
            [](BrowserFlowTest& test, TestElement& element) {
                KeptRequestTest& flow = static_cast<KeptRequestTest&>(test);
                KeptRequestTest::LiveStream();
                flow.PlayAndStart(element);
                FakePlayer::Get().SetStateAfter("vornstbapi_stop", VORNSTBAPI_STATE_DEINITIALIZING);
                FakePlayer::Get().OnCall("vornstbapi_stop", [] {
                    FakePlayer::Get().ReportFromLibraryThread(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING,
                        VORNSTBAPI_EVENT_EXTERNAL_ACTION);
                });
                ASSERT_EQ(0, flow.Table().pause(element.Handle()));
                EXPECT_EQ(0, flow.Table().play(element.Handle()));
                flow.Settle();
                EXPECT_EQ(1, FakePlayer::Get().CallCount("vornstbapi_play")) << "started before the player stopped";
                flow.Report(VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_STATE_STOPPED);
                flow.Settle();
                flow.ReportStart();
            },
            VORNSTBAPI_STATE_PLAYING, 2, 0, 1 },
        KeptRequestCase { "live stream played again before its kept pause stopped it",
            [](BrowserFlowTest& test, TestElement& element) {
                KeptRequestTest& flow = static_cast<KeptRequestTest&>(test);
                KeptRequestTest::LiveStream();
                flow.PlayAndStart(element);
                FakePlayer::Get().SetStateAfter("vornstbapi_setPositionInSeconds", VORNSTBAPI_STATE_SEEKING);
                ASSERT_EQ(0, flow.Table().set_position(element.Handle(), 10.0));
                const size_t atTheSeek = RecordingBrowser::TypesFor(element.Handle()).size();
                EXPECT_EQ(0, flow.Table().pause(element.Handle()));
                EXPECT_EQ(0, flow.Table().play(element.Handle()));
                flow.Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_SEEKING);
                flow.Report(VORNSTBAPI_STATE_SEEKING, VORNSTBAPI_STATE_BUFFERING);
                flow.Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
                flow.Settle();
                const Types types = RecordingBrowser::TypesFor(element.Handle());
                EXPECT_EQ(Types { SEEKED }, Types(types.begin() + atTheSeek, types.end()));
            },
            VORNSTBAPI_STATE_PLAYING, 1, 0, 0 },
        KeptRequestCase { "live stream started again before the report that its player stopped",
            [](BrowserFlowTest& test, TestElement& element) {
                KeptRequestTest& flow = static_cast<KeptRequestTest&>(test);
                KeptRequestTest::LiveStream();
                flow.PlayAndStart(element);
                FakePlayer::Get().SetStateAfter("vornstbapi_stop", VORNSTBAPI_STATE_DEINITIALIZING);
                ASSERT_EQ(0, flow.Table().pause(element.Handle()));
                ASSERT_EQ(0, flow.Table().play(element.Handle()));
                ASSERT_EQ(0, flow.Table().pause(element.Handle()));
                flow.HoldQueue();
                flow.Report(VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_STATE_STOPPED);
                FakePlayer::Get().SetStateAfter("vornstbapi_play", VORNSTBAPI_STATE_INITIALIZING);
                EXPECT_EQ(0, flow.Table().play(element.Handle()));
                EXPECT_EQ(0, flow.Table().pause(element.Handle()));
                FakePlayer::Get().SetStateAfter("vornstbapi_stop", VORNSTBAPI_STATE_STOPPED);
                flow.Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
                flow.Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
                flow.OpenQueue();
            },
            VORNSTBAPI_STATE_STOPPED, 2, 0, 2 },
        KeptRequestCase { "live stream paused while it starts again",
            [](BrowserFlowTest& test, TestElement& element) {
                KeptRequestTest& flow = static_cast<KeptRequestTest&>(test);
                KeptRequestTest::LiveStream();
                flow.StopLikeABox();
                flow.PlayAndStart(element);
                ASSERT_EQ(0, flow.Table().pause(element.Handle()));
                flow.Settle();
                FakePlayer::Get().SetStateAfter("vornstbapi_play", VORNSTBAPI_STATE_INITIALIZING);
                ASSERT_EQ(0, flow.Table().play(element.Handle()));
                EXPECT_EQ(0, flow.Table().pause(element.Handle()));
                flow.Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
                flow.Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
            },
            VORNSTBAPI_STATE_STOPPED, 2, 0, 2 },
        KeptRequestCase { "play right after the end while the player still closes",
            [](BrowserFlowTest& test, TestElement& element) {
                KeptRequestTest& flow = static_cast<KeptRequestTest&>(test);
                flow.PlayAndStart(element);
                flow.Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_EVENT_END_OF_MEDIA);
                flow.Settle();
                const size_t atTheEnd = RecordingBrowser::TypesFor(element.Handle()).size();
                EXPECT_EQ(0, flow.Table().play(element.Handle()));
                EXPECT_EQ(1, FakePlayer::Get().CallCount("vornstbapi_play")) << "started before the player stopped";
                flow.Report(VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_STATE_STOPPED);
                flow.Settle();
                flow.ReportStart();
                flow.Settle();
                const Types types = RecordingBrowser::TypesFor(element.Handle());
                EXPECT_EQ((Types { RESIZE, DURATION, SEEKED }), Types(types.begin() + atTheEnd, types.end()));
            },
            VORNSTBAPI_STATE_PLAYING, 2, 0, 0 }));

// A start kept for a player that reports "stopped" but still refuses it
// is given up 3 s after that first report, with one [ERROR] line; the
// player is not asked again until the browser's next play.
TEST_F(BrowserFlowTest, StartKeptForAPlayerThatNeverTakesItIsGivenUpAfterThreeSeconds)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    PlayAndStart(element);
    Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_EVENT_END_OF_MEDIA);
    Settle();
    ASSERT_EQ(0, m_Table.play(element.Handle()));

    StderrCapture capture;
    const std::string given = Line("[ERROR]", REACTION,
        ": gave up the browser's request to play 'http://media/clip.mp4': the player would not start it (6)");
    // The dispatch thread's polls move the clock on while a report settles,
    // the more the slower the machine (qemu), so each report is judged by
    // the time before and after it: the bound counts from the refusal made
    // while the first "stopped" settled.
    long long firstBefore = 0;
    long long firstAfter = 0;
    bool givenUp = false;
    for (int report = 0; report < 10 && !givenUp; ++report) {
        const long long before = m_Time.NowMs();
        Player().ReportFromLibraryThread(VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_STATE_STOPPED,
            VORNSTBAPI_EVENT_NONE);
        Settle();
        const long long after = m_Time.NowMs();
        if (report == 0) {
            firstBefore = before;
            firstAfter = after;
        }
        givenUp = !capture.LinesWith(given).empty();
        if (givenUp) {
            EXPECT_GE(after - firstBefore, 3000) << "given up before 3 s";
        } else {
            EXPECT_LT(before - firstAfter, 3000) << "still kept 3 s after the first refusal";
        }
        m_Time.Advance(1000);
    }
    EXPECT_TRUE(givenUp);
    EXPECT_EQ(1u, capture.LinesWith(given).size());
    Report(VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_STATE_STOPPED);
    Settle();
    EXPECT_EQ(1, Player().CallCount("vornstbapi_play"));
    EXPECT_EQ(0, m_Table.play(element.Handle()));
    EXPECT_EQ(2, Player().CallCount("vornstbapi_play"));
}

// ---- The player's reason for a failure -----------------------------------

struct PlayerErrorCase {
    const char* name;
    int event;
    // The [ERROR] lines the report writes at level error.
    std::vector<std::string> messages;
};

void PrintTo(const PlayerErrorCase& flow, std::ostream* out)
{
    *out << flow.name;
}

class PlayerErrorTest : public BrowserFlowTest, public ::testing::WithParamInterface<PlayerErrorCase> {
protected:
    void TearDown() override
    {
        LogSettings::Apply(nullptr, nullptr);
        BrowserFlowTest::TearDown();
    }
};

// Even at level error the log says why a playback ended, with the URL
// escaped as every untrusted text of a line.
TEST_P(PlayerErrorTest, ErrorEventWritesOneErrorLineNamingTheEventAndTheUrl)
{
    LogSettings::Apply("error", nullptr);
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("sim://x?y\n[ERROR] forged"));
    PlayAndStart(element);

    StderrCapture capture;
    Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING, GetParam().event);
    Settle();
    capture.Restore();
    std::vector<std::string> expected;
    for (const std::string& message : GetParam().messages) {
        expected.push_back(Line("[ERROR]", REACTION, message));
    }
    EXPECT_EQ(expected, capture.Lines());
    EXPECT_EQ(ENDED, RecordingBrowser::TypesFor(element.Handle()).back());
}

INSTANTIATE_TEST_SUITE_P(Flows, PlayerErrorTest,
    ::testing::Values(PlayerErrorCase { "media open failed", VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED,
                          { ": player reported 'error media open failed' for 'sim://x?y\\n[ERROR] forged'" } },
        PlayerErrorCase { "permission denied", VORNSTBAPI_EVENT_ERROR_MEDIA_PERMISSION_DENIED,
            { ": player reported 'error media permission denied' for 'sim://x?y\\n[ERROR] forged'" } },
        PlayerErrorCase { "internal error", VORNSTBAPI_EVENT_ERROR_INTERNAL_ERROR,
            { ": player reported 'error internal error' for 'sim://x?y\\n[ERROR] forged'" } },
        PlayerErrorCase { "end of media, no error", VORNSTBAPI_EVENT_END_OF_MEDIA, {} }));

// ---- Seeks that complete late --------------------------------------------

struct LateSeekCase {
    const char* name;
    // After the accepted seek: what the browser and the player do.
    std::function<void(BrowserFlowTest&, TestElement&)> then;
};

void PrintTo(const LateSeekCase& flow, std::ostream* out)
{
    *out << flow.name;
}

class LateSeekTest : public BrowserFlowTest, public ::testing::WithParamInterface<LateSeekCase> {
public:
    using BrowserFlowTest::Report;
    const VideoBackendFuncs& Table() const
    {
        return m_Table;
    }
};

// An accepted seek gets its one "seek complete" once the player has done
// with it, without another g_play.
TEST_P(LateSeekTest, AcceptedSeekCompletesOnceThePlayerIsDoneWithIt)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    PlayAndStart(element);
    const size_t before = EventCount(element);
    ASSERT_EQ(0, m_Table.set_position(element.Handle(), 30.0));
    EXPECT_EQ(Calls { "vornstbapi_setPositionInSeconds(30)" }, Player().CallsTo("vornstbapi_setPositionInSeconds"));
    GetParam().then(*this, element);
    Settle();
    EXPECT_EQ(Types { SEEKED }, EventsAfter(element, before));
}

INSTANTIATE_TEST_SUITE_P(Flows, LateSeekTest,
    ::testing::Values(LateSeekCase { "paused while the player still seeks",
                          [](BrowserFlowTest& test, TestElement& element) {
                              LateSeekTest& flow = static_cast<LateSeekTest&>(test);
                              FakePlayer::Get().SetState(VORNSTBAPI_STATE_SEEKING);
                              ASSERT_EQ(0, flow.Table().pause(element.Handle()));
                              FakePlayer::Get().ReportFromLibraryThread(VORNSTBAPI_STATE_PLAYING,
                                  VORNSTBAPI_STATE_SEEKING, VORNSTBAPI_EVENT_NONE);
                              FakePlayer::Get().ReportFromLibraryThread(VORNSTBAPI_STATE_SEEKING,
                                  VORNSTBAPI_STATE_PAUSED, VORNSTBAPI_EVENT_NONE);
                          } },
        LateSeekCase { "player that only buffers for the seek", [](BrowserFlowTest& test, TestElement&) {
                          LateSeekTest& flow = static_cast<LateSeekTest&>(test);
                          flow.Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_BUFFERING);
                          flow.Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
                      } }));

// The owner's seek still under way completes before the next owner's
// g_play returns, as the owner's last event.
TEST_F(BrowserFlowTest, SeekOwedToTheOwnerCompletesBeforeTheNextOwnerPlays)
{
    TestElement owner(m_Table);
    TestElement next(m_Table);
    ASSERT_EQ(0, owner.NewWithUrl("http://media/owner.mp4"));
    ASSERT_EQ(0, next.NewWithUrl("http://media/next.mp4"));
    PlayAndStart(owner);
    StopLikeABox();
    const size_t before = EventCount(owner);
    ASSERT_EQ(0, m_Table.set_position(owner.Handle(), 30.0));

    ASSERT_EQ(0, m_Table.play(next.Handle()));
    EXPECT_EQ(Types { SEEKED }, EventsAfter(owner, before));
    ReportStart();
    ReportSeekDone();
    Settle();
    EXPECT_EQ(Types { SEEKED }, EventsAfter(owner, before));
}

// ---- Starts the player refuses -------------------------------------------

struct RefusedStartCase {
    const char* name;
    std::function<void(BrowserFlowTest&, TestElement&)> before;
    std::function<void(FakePlayer&)> refusal;
    const char* call;
    int callsAtTheNextPlay;
};

void PrintTo(const RefusedStartCase& flow, std::ostream* out)
{
    *out << flow.name;
}

class RefusedStartTest : public BrowserFlowTest, public ::testing::WithParamInterface<RefusedStartCase> {
public:
    using BrowserFlowTest::PlayAndStart;
    using BrowserFlowTest::Report;
    using BrowserFlowTest::Settle;
    const VideoBackendFuncs& Table() const
    {
        return m_Table;
    }
};

// A refused start is asked of the player again at the next play; a start
// that only timed out may still happen, and the next play waits for it.
TEST_P(RefusedStartTest, NextPlayAsksThePlayerAgainUnlessTheStartOnlyTimedOut)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    GetParam().before(*this, element);
    GetParam().refusal(Player());
    const int calls = Player().CallCount(GetParam().call);

    EXPECT_EQ(-1, m_Table.play(element.Handle()));
    EXPECT_EQ(calls + 1, Player().CallCount(GetParam().call));
    FollowingPlayerAgain();
    EXPECT_EQ(0, m_Table.play(element.Handle()));
    EXPECT_EQ(calls + 1 + GetParam().callsAtTheNextPlay, Player().CallCount(GetParam().call));
}

INSTANTIATE_TEST_SUITE_P(Flows, RefusedStartTest,
    ::testing::Values(RefusedStartCase { "start refused", [](BrowserFlowTest&, TestElement&) {},
                          [](FakePlayer& player) { player.QueueResults("vornstbapi_play", { 1001 }); },
                          "vornstbapi_play", 1 },
        RefusedStartCase { "resume refused",
            [](BrowserFlowTest& test, TestElement& element) {
                RefusedStartTest& flow = static_cast<RefusedStartTest&>(test);
                flow.PlayAndStart(element);
                ASSERT_EQ(0, flow.Table().pause(element.Handle()));
            },
            [](FakePlayer& player) { player.QueueResults("vornstbapi_resume", { 1 }); }, "vornstbapi_resume", 1 },
        RefusedStartCase { "start timed out", [](BrowserFlowTest&, TestElement&) {},
            [](FakePlayer& player) { player.SetStateAfter("vornstbapi_play", VORNSTBAPI_STATE_STOPPED); },
            "vornstbapi_play", 0 }));

// ---- Live streams --------------------------------------------------------

// The player cannot pause a live stream (it refuses with 1001), so each
// pause stops it and each play starts it again from its URL.
TEST_F(BrowserFlowTest, EveryPauseOfALiveStreamStopsItAndEveryPlayStartsItAgain)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/news"));
    Player().SetCanPause(0);
    Player().SetResult("vornstbapi_pause", 1001);
    StopLikeABox();
    PlayAndStart(element);

    for (int round = 1; round <= 3; ++round) {
        EXPECT_EQ(0, m_Table.pause(element.Handle())) << "pause " << round;
        EXPECT_EQ(round, Player().CallCount("vornstbapi_stop")) << "pause " << round;
        Settle();
        EXPECT_EQ(0, m_Table.play(element.Handle())) << "play " << round;
        EXPECT_EQ(round + 1, Player().CallCount("vornstbapi_play")) << "play " << round;
        ReportStart();
        Settle();
    }
    EXPECT_EQ(0, Player().CallCount("vornstbapi_pause"));
    EXPECT_EQ((Types { RESIZE, RESIZE, DURATION, SEEKED }), RecordingBrowser::TypesFor(element.Handle()));
}

// A browser may pause as soon as it hears "seek complete", before the
// dispatch thread has asked whether the media is live (here: that first
// question fails). The player's refusal of the pause tells it, and the
// stream is stopped like any live stream.
TEST_F(BrowserFlowTest, PauseOfALiveStreamBeforeItIsKnownAsLiveStopsIt)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/news"));
    Player().SetCanPause(0);
    Player().QueueResults("vornstbapi_canPause", { 1 });
    Player().SetResult("vornstbapi_pause", 1001);
    StopLikeABox();
    PlayAndStart(element);

    EXPECT_EQ(0, m_Table.pause(element.Handle()));
    EXPECT_EQ(1, Player().CallCount("vornstbapi_stop"));
    Settle();
    EXPECT_EQ(0, m_Table.play(element.Handle()));
    EXPECT_EQ(2, Player().CallCount("vornstbapi_play"));
}

// ---- Start events of the next owner -------------------------------------

struct StaleStartCase {
    const char* name;
    // The previous owner's flow; its last reports are still queued.
    std::function<void(BrowserFlowTest&, TestElement&)> previous;
};

void PrintTo(const StaleStartCase& flow, std::ostream* out)
{
    *out << flow.name;
}

class StaleStartTest : public BrowserFlowTest, public ::testing::WithParamInterface<StaleStartCase> {
public:
    using BrowserFlowTest::HoldQueue;
    using BrowserFlowTest::PlayAndStart;
    using BrowserFlowTest::Report;
    using BrowserFlowTest::ReportStart;
    using BrowserFlowTest::Settle;
    const VideoBackendFuncs& Table() const
    {
        return m_Table;
    }
};

// Reports about the previous owner's media that are handled during the
// hand-over do not use up the next owner's start.
TEST_P(StaleStartTest, NextOwnerGetsTheThreeStartEvents)
{
    TestElement previous(m_Table);
    TestElement next(m_Table);
    ASSERT_EQ(0, previous.NewWithUrl("http://media/previous.mp4"));
    ASSERT_EQ(0, next.NewWithUrl("http://media/next.mp4"));
    GetParam().previous(*this, previous);
    StopLikeABox();

    PlayAndStart(next);
    EXPECT_EQ((Types { RESIZE, RESIZE, DURATION, SEEKED }), RecordingBrowser::TypesFor(next.Handle()));
}

INSTANTIATE_TEST_SUITE_P(Flows, StaleStartTest,
    ::testing::Values(StaleStartCase { "previous owner paused and played again",
                          [](BrowserFlowTest& test, TestElement& element) {
                              StaleStartTest& flow = static_cast<StaleStartTest&>(test);
                              flow.PlayAndStart(element);
                              ASSERT_EQ(0, flow.Table().pause(element.Handle()));
                              flow.Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_PAUSED);
                              flow.Settle();
                              flow.HoldQueue();
                              ASSERT_EQ(0, flow.Table().play(element.Handle()));
                              flow.Report(VORNSTBAPI_STATE_PAUSED, VORNSTBAPI_STATE_PLAYING);
                          } },
        StaleStartCase { "previous owner only just started", [](BrowserFlowTest& test, TestElement& element) {
                            StaleStartTest& flow = static_cast<StaleStartTest&>(test);
                            flow.HoldQueue();
                            ASSERT_EQ(0, flow.Table().play(element.Handle()));
                            flow.ReportStart();
                        } }));

// ---- Seek complete -------------------------------------------------------

struct StalePlayingCase {
    const char* name;
    // The report reaches the adapter only after the seek was accepted, as
    // a library that delivers its reports some time after it made them.
    bool deliveredLate;
};

void PrintTo(const StalePlayingCase& flow, std::ostream* out)
{
    *out << flow.name;
}

class StalePlayingTest : public BrowserFlowTest, public ::testing::WithParamInterface<StalePlayingCase> {};

// The "playing" that ends a stall, made before the player took the seek,
// says nothing about the seek; the "playing" after the player was seeking
// does.
TEST_P(StalePlayingTest, SeekCompletesOnlyOnceThePlayerPlaysOnFromThere)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    PlayAndStart(element);
    Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_MEDIA_READ_STALLED);
    Settle();
    const size_t before = EventCount(element);
    Player().SetState(VORNSTBAPI_STATE_PLAYING);
    if (!GetParam().deliveredLate) {
        HoldQueue();
        Player().ReportFromLibraryThread(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
        Player().WaitForLibraryThread();
    }

    ASSERT_EQ(0, m_Table.set_position(element.Handle(), 40.0));
    if (GetParam().deliveredLate) {
        Player().ReportFromLibraryThread(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
    }
    OpenQueue();
    Settle();
    EXPECT_EQ(Types {}, EventsAfter(element, before)) << "completed by a report older than the seek";

    ReportSeekDone();
    Settle();
    EXPECT_EQ(Types { SEEKED }, EventsAfter(element, before));
    EXPECT_EQ((std::vector<double> { 40.0, 40.0, 40.0 }), Positions(element));
}

INSTANTIATE_TEST_SUITE_P(Flows, StalePlayingTest,
    ::testing::Values(StalePlayingCase { "still queued when the seek is accepted", false },
        StalePlayingCase { "delivered after the seek was accepted", true }));

// Two seeks the player took one after the other: the reports of the first
// one's seek, still queued when the second is accepted, do not complete
// the second; each seek gets its own "seek complete".
TEST_F(BrowserFlowTest, EachOfTwoSeeksCompletesOnce)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    PlayAndStart(element);
    const size_t before = EventCount(element);
    HoldQueue();
    ASSERT_EQ(0, m_Table.set_position(element.Handle(), 10.0));
    ReportSeekDone();
    Player().WaitForLibraryThread();

    ASSERT_EQ(0, m_Table.set_position(element.Handle(), 20.0));
    OpenQueue();
    Settle();
    EXPECT_EQ(Types { SEEKED }, EventsAfter(element, before));

    ReportSeekDone();
    Settle();
    EXPECT_EQ((Types { SEEKED, SEEKED }), EventsAfter(element, before));
}

// ---- A player that never stops -------------------------------------------

struct StuckStopCase {
    const char* name;
    std::function<void(FakePlayer&)> script;
    int attempts;
    long long tookMs;
};

void PrintTo(const StuckStopCase& flow, std::ostream* out)
{
    *out << flow.name;
}

class StuckStopTest : public BrowserFlowTest, public ::testing::WithParamInterface<StuckStopCase> {};

// Destroying the owner gives up on a player that will not stop after
// about 31 s in all, however long each attempt waits for the player.
TEST_P(StuckStopTest, DestroyingTheOwnerGivesUpAfterAbout31Seconds)
{
    TestElement other(m_Table);
    TestElement owner(m_Table);
    ASSERT_EQ(0, other.NewWithUrl("http://media/other.mp4"));
    ASSERT_EQ(0, owner.NewWithUrl("http://media/owner.mp4"));
    PlayAndStart(owner);
    GetParam().script(Player());
    // Only the browser's thread moves the clock on while it waits.
    HoldQueue();
    const long long start = m_Time.NowMs();
    const int pauses = m_Time.SleepCount(STOP_PAUSE_US);

    EXPECT_EQ(0, owner.Destroy());
    const long long tookMs = m_Time.NowMs() - start;
    OpenQueue();
    EXPECT_EQ(GetParam().attempts, Player().CallCount("vornstbapi_stop"));
    EXPECT_EQ(GetParam().tookMs, tookMs);
    if (GetParam().attempts == 301) {
        EXPECT_EQ(301, m_Time.SleepCount(STOP_PAUSE_US) - pauses);
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, StuckStopTest,
    ::testing::Values(StuckStopCase { "player accepts the stop but never gets there",
                          [](FakePlayer& player) { player.SetStateAfter("vornstbapi_stop", VORNSTBAPI_STATE_PLAYING); },
                          10, 31000 },
        StuckStopCase { "player refuses every stop at once",
            [](FakePlayer& player) { player.SetResult("vornstbapi_stop", 1); }, 301, 30100 }));

} // namespace
