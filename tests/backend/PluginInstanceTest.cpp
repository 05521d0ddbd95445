// SPDX-License-Identifier: MIT
// The instance behind each element: its construction, the position cache,
// the mapping of playback events to browser events, the count of
// instances that takes the controller with the last one, and the screen
// size.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "BackendTest.h"
#include "RecordingBrowser.h"
#include "StderrCapture.h"
#include "TestElement.h"
#include "backend/PluginInstance.h"

namespace {

const char* const URL = "http://media/clip.mp4";
const char* const BANNER_STARS = "*******************************************************************\n";
const char* const BANNER_TITLE = "************** PlaybackController::Destroy() **********************\n";

class PluginInstanceTest : public BackendTest {
protected:
    PluginInstance* InstanceOf(TestElement& element)
    {
        return static_cast<PluginInstance*>(element.Handle()->plugin_instance);
    }

    double Position(TestElement& element)
    {
        double seconds = -1.0;
        EXPECT_EQ(0, m_Table.get_position(element.Handle(), &seconds));
        return seconds;
    }
};

// Delivered from the constructor, before g_new stores the instance in the
// handle, on the browser's own thread.
TEST_F(PluginInstanceTest, NewElementGetsOneVideoResizeBeforeNewReturns)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl(URL));
    const std::vector<BrowserEvent> events = RecordingBrowser::Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(element.Handle(), events[0].element);
    EXPECT_EQ(OVB_EVENT_VIDEO_RESIZE, events[0].type);
    EXPECT_EQ(0, events[0].param);
    EXPECT_FALSE(events[0].elementHeldInstance);
    EXPECT_EQ(std::this_thread::get_id(), events[0].thread);
}

struct PositionStep {
    int playerPosition;
    double answered;
};

// The element owns the player, whose position moves on between queries:
// the 1st, 4th and 7th query ask it, the others answer from the cache.
TEST_F(PluginInstanceTest, OnlyEveryThirdPositionQueryAsksThePlayer)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl(URL));
    ASSERT_EQ(0, m_Table.play(element.Handle()));
    Player().ClearCalls();
    const std::vector<PositionStep> steps = { { 10, 10.0 }, { 20, 10.0 }, { 30, 10.0 }, { 40, 40.0 }, { 50, 40.0 },
        { 60, 40.0 }, { 70, 70.0 } };
    for (size_t query = 0; query < steps.size(); ++query) {
        SCOPED_TRACE("query " + std::to_string(query + 1));
        Player().SetPosition(steps[query].playerPosition);
        EXPECT_EQ(steps[query].answered, Position(element));
    }
    EXPECT_EQ(3, Player().CallCount("vornstbapi_getPositionInSeconds"));
}

// The position read right after the seek is what the next query answers,
// although that query is not one that asks the player.
TEST_F(PluginInstanceTest, SeekRefreshesTheCachedPosition)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl(URL));
    ASSERT_EQ(0, m_Table.play(element.Handle()));
    Player().SetPosition(10);
    EXPECT_EQ(10.0, Position(element));
    EXPECT_EQ(0, m_Table.set_position(element.Handle(), 30.0));
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_setPositionInSeconds(30)" }),
        Player().CallsTo("vornstbapi_setPositionInSeconds"));
    Player().SetPosition(45);
    EXPECT_EQ(30.0, Position(element));
    EXPECT_EQ(30.0, Position(element));
    EXPECT_EQ(45.0, Position(element));
}

// A position-query count at the int limit wraps without overflowing and
// keeps the every-third pattern going.
TEST_F(PluginInstanceTest, PositionQueryCountWrapsInItsCycleOfThree)
{
    EXPECT_EQ(1, PluginInstance::NextPositionQuery(0));
    EXPECT_EQ(3, PluginInstance::NextPositionQuery(2));
    EXPECT_EQ(INT_MAX, PluginInstance::NextPositionQuery(INT_MAX - 1));
    int query = INT_MAX - 7;
    for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE("after " + std::to_string(query));
        const int next = PluginInstance::NextPositionQuery(query);
        EXPECT_GT(next, 0);
        EXPECT_EQ((query % 3 + 1) % 3, next % 3);
        query = next;
    }
    EXPECT_LT(query, 100);
}

struct EventCase {
    int playbackEvent;
    // The browser event delivered, -1 for none.
    int browserEvent;
};

void PrintTo(const EventCase& row, std::ostream* out)
{
    *out << "playback event " << row.playbackEvent;
}

class EventMappingTest : public PluginInstanceTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventMappingTest, DeliversTheMatchingBrowserEvent)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl(URL));
    RecordingBrowser::Clear();
    IPlaybackController::PlaybackEvents event = static_cast<IPlaybackController::PlaybackEvents>(
        GetParam().playbackEvent);
    PluginInstance::PlaybackEventHandler(event, InstanceOf(element));
    const std::vector<int> expected = GetParam().browserEvent < 0 ? std::vector<int>()
                                                                  : std::vector<int>({ GetParam().browserEvent });
    EXPECT_EQ(expected, RecordingBrowser::TypesFor(element.Handle()));
}

// "need data" (8) is never delivered: 8 and 9 move up by one. Values
// beyond the enumeration's are taken only up to 15, the most that it can
// hold; anything else cannot be made without undefined behaviour.
INSTANTIATE_TEST_SUITE_P(Events, EventMappingTest,
    ::testing::Values(EventCase { 0, 0 }, EventCase { 1, 1 }, EventCase { 2, 2 }, EventCase { 3, 3 },
        EventCase { 4, 4 }, EventCase { 5, 5 }, EventCase { 6, 6 }, EventCase { 7, 7 }, EventCase { 8, 9 },
        EventCase { 9, 10 }, EventCase { 10, -1 }, EventCase { 11, -1 }, EventCase { 15, -1 }));

TEST_F(PluginInstanceTest, HandlerWithoutInstanceDeliversNothing)
{
    IPlaybackController::PlaybackEvents event = IPlaybackController::EVENT_SEEK_COMPLETE;
    StderrCapture capture;
    PluginInstance::PlaybackEventHandler(event, nullptr);
    EXPECT_EQ(Line("[VERBOSE]",
                  "static void PluginInstance::PlaybackEventHandler(IPlaybackController::PlaybackEvents&, void*)",
                  ": 'seek complete' " + Address(nullptr)),
        capture.Text());
    EXPECT_TRUE(RecordingBrowser::Events().empty());
}

// A player report takes the whole way: adapter queue, dispatch thread,
// controller, proxy, instance. The first "playing" raises video resize,
// duration change and seek complete, which the browser gets as 5, 4, 10.
TEST_F(PluginInstanceTest, PlayerReportReachesTheBrowserOnTheDispatchThread)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl(URL));
    ASSERT_EQ(0, m_Table.play(element.Handle()));
    ASSERT_TRUE(Player().Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE));
    ASSERT_TRUE(RecordingBrowser::WaitForEvents(element.Handle(), 4));
    EXPECT_EQ(std::vector<int>({ OVB_EVENT_VIDEO_RESIZE, OVB_EVENT_VIDEO_RESIZE, OVB_EVENT_DURATION_CHANGE,
                  OVB_EVENT_SEEK_COMPLETE }),
        RecordingBrowser::TypesFor(element.Handle()));
    const std::vector<BrowserEvent> events = RecordingBrowser::EventsFor(element.Handle());
    for (size_t index = 1; index < events.size(); ++index) {
        EXPECT_NE(std::this_thread::get_id(), events[index].thread);
        EXPECT_TRUE(events[index].elementHeldInstance);
    }
}

// The count of instances stays as it was: the only element, destroyed
// later, still takes the controller with it.
TEST_F(PluginInstanceTest, DestroyingNoInstanceWritesNothing)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl(URL));
    {
        StderrCapture capture;
        PluginInstance::DestroyPluginInstance(nullptr);
        EXPECT_EQ("", capture.Text());
    }
    StderrCapture capture;
    EXPECT_EQ(0, m_Table.destroy(element.Handle()));
    EXPECT_EQ(1u, capture.LinesWith(BANNER_TITLE).size());
}

TEST_F(PluginInstanceTest, LastInstanceTakesTheControllerWithIt)
{
    TestElement first(m_Table);
    TestElement second(m_Table);
    ASSERT_EQ(0, first.NewWithUrl("a"));
    ASSERT_EQ(0, second.NewWithUrl("b"));
    Player().ClearCalls();
    {
        StderrCapture capture;
        EXPECT_EQ(0, m_Table.destroy(first.Handle()));
        EXPECT_TRUE(capture.LinesWith("PlaybackController::Destroy()").empty());
        EXPECT_TRUE(capture.LinesWith(BANNER_STARS).empty());
    }
    EXPECT_NE(nullptr, Player().Callback());
    EXPECT_FALSE(Player().WasCalled("vornstbapi_setPlaybackEventCallback"));

    StderrCapture capture;
    EXPECT_EQ(0, m_Table.destroy(second.Handle()));
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>({ BANNER_STARS, BANNER_TITLE, BANNER_STARS }),
        std::vector<std::string>(lines.end() - 3, lines.end()));
    EXPECT_EQ(1u, capture.LinesWith(Line("[VERBOSE]", "static void PlaybackController::Destroy()", ": ")).size());
    EXPECT_EQ(nullptr, Player().Callback());
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_setPlaybackEventCallback(NULL)" }),
        Player().CallsTo("vornstbapi_setPlaybackEventCallback"));
}

// The second Play finds the player playing: the controller starts nothing
// again, but the URL is sent each time.
TEST_F(PluginInstanceTest, EveryPlaySendsTheUrl)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl(URL));
    StderrCapture capture;
    EXPECT_EQ(0, m_Table.play(element.Handle()));
    EXPECT_EQ(0, m_Table.play(element.Handle()));
    EXPECT_EQ(2u,
        capture
            .LinesWith(Line("[VERBOSE]", "virtual void PlaybackControllerProxy::SetPlaybackUrl(std::string)",
                ": '" + std::string(URL) + "'"))
            .size());
    EXPECT_EQ(1, Player().CallCount("vornstbapi_play"));
}

struct ScreenCase {
    const char* name;
    int screenCode;
    int videoMode;
    int screenResult;
    int modeResult;
    bool found;
    int width;
    int height;
};

void PrintTo(const ScreenCase& row, std::ostream* out)
{
    *out << row.name;
}

class ScreenSizeTest : public BackendTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenSizeTest, GivesTheSizeOfTheCodes)
{
    const ScreenCase& row = GetParam();
    Player().SetScreenSize(row.screenCode);
    Player().SetVideoMode(row.videoMode);
    Player().SetResult("vornstbapi_getScreenSize", row.screenResult);
    Player().SetResult("vornstbapi_getVideoMode", row.modeResult);
    int width = -7;
    int height = -7;
    StderrCapture capture;
    EXPECT_EQ(row.found, PluginInstance::GetScreenSize(width, height));
    EXPECT_EQ(row.width, width);
    EXPECT_EQ(row.height, height);
    EXPECT_EQ("", capture.Text());
}

// Codes are tested as unsigned numbers: negative ones give no size.
INSTANTIATE_TEST_SUITE_P(Codes, ScreenSizeTest,
    ::testing::Values(ScreenCase { "Code1", 1, 99, 0, 0, true, 720, 480 },
        ScreenCase { "Code2", 2, 99, 0, 0, true, 720, 576 }, ScreenCase { "Code3", 3, 99, 0, 0, true, 1280, 720 },
        ScreenCase { "Code4", 4, 99, 0, 0, true, 1920, 1080 }, ScreenCase { "Code5", 5, 7, 0, 0, false, 0, 0 },
        ScreenCase { "NegativeCode", -1, 7, 0, 0, false, 0, 0 },
        ScreenCase { "CodeRefused", 3, 7, 1001, 0, false, 0, 0 }, ScreenCase { "Mode0", 0, 0, 0, 0, true, 720, 480 },
        ScreenCase { "Mode1", 0, 1, 0, 0, true, 720, 480 }, ScreenCase { "Mode2", 0, 2, 0, 0, true, 720, 576 },
        ScreenCase { "Mode3", 0, 3, 0, 0, true, 720, 576 }, ScreenCase { "Mode4", 0, 4, 0, 0, true, 1280, 720 },
        ScreenCase { "Mode5", 0, 5, 0, 0, true, 1280, 720 }, ScreenCase { "Mode6", 0, 6, 0, 0, true, 1920, 1080 },
        ScreenCase { "Mode7", 0, 7, 0, 0, true, 1920, 1080 }, ScreenCase { "Mode11", 0, 11, 0, 0, true, 1920, 1080 },
        ScreenCase { "Mode12", 0, 12, 0, 0, false, 0, 0 }, ScreenCase { "NegativeMode", 0, -1, 0, 0, false, 0, 0 },
        ScreenCase { "ModeRefused", 0, 7, 0, 2, false, 0, 0 }));

} // namespace
