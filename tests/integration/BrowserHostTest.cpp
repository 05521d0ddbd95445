// SPDX-License-Identifier: MIT
// The plug-in loaded as the browser's process loads it: this executable
// supplies the player library (the fake player, whose vornstbapi_*
// functions it exports) and drives the built libvideobackend.so only
// through its four exported functions and the table that VideoInitialize
// fills. Inside the plug-in time is real: the fake player is scripted so
// that every transition is reached at its first poll, and each wait below
// ends as soon as what it waits for has happened.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FakePlayer.h"
#include "PlayerScript.h"
#include "RecordingBrowser.h"
#include "StderrCapture.h"
#include "TestElement.h"
#include "ovb_backend.h"

namespace {

const char* const URL = "http://media/clip.mp4";
const char* const BANNER_TITLE = "************** PlaybackController::Destroy() **********************\n";
const char* const CONTROLLER_DESTROYED = "[VERBOSE] virtual PlaybackController::~PlaybackController(): \n";
const char* const DISPATCH_FINISHED = "[INFO] static void* VornStbApi::EventProcessingThread(void*): finished\n";
const std::chrono::milliseconds LIMIT(5000);

// The four entry points of the loaded plug-in. It stays loaded for the
// whole run, as in the browser: its player adapter lives until unload.
struct Plugin {
    void* library = nullptr;
    std::string error;
    VideoInitializeFunc initialize = nullptr;
    VideoShutdownFunc shutdown = nullptr;
    VideoCanPlayTypeFunc canPlayType = nullptr;
    VideoCanPlayUrlFunc canPlayUrl = nullptr;
};

template <typename Function>
Function Lookup(void* library, const char* name)
{
    return reinterpret_cast<Function>(dlsym(library, name));
}

// RTLD_NOW: every player function the plug-in needs must resolve from
// this executable at once.
const Plugin& LoadedPlugin()
{
    static const Plugin plugin = [] {
        Plugin loaded;
        loaded.library = dlopen(VIDEOBACKEND_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (loaded.library == nullptr) {
            loaded.error = dlerror();
            return loaded;
        }
        loaded.initialize = Lookup<VideoInitializeFunc>(loaded.library, "VideoInitialize");
        loaded.shutdown = Lookup<VideoShutdownFunc>(loaded.library, "VideoShutdown");
        loaded.canPlayType = Lookup<VideoCanPlayTypeFunc>(loaded.library, "VideoCanPlayType");
        loaded.canPlayUrl = Lookup<VideoCanPlayUrlFunc>(loaded.library, "VideoCanPlayUrl");
        return loaded;
    }();
    return plugin;
}

bool WaitUntil(const std::function<bool()>& condition)
{
    const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + LIMIT;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<std::string> Only(const std::vector<std::string>& calls, const std::vector<std::string>& functions)
{
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        const std::string function = call.substr(0, call.find('('));
        if (std::find(functions.begin(), functions.end(), function) != functions.end()) {
            kept.push_back(call);
        }
    }
    return kept;
}

std::vector<int> Types(std::initializer_list<int> types)
{
    return std::vector<int>(types);
}

class BrowserHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Plugin& plugin = LoadedPlugin();
        ASSERT_NE(nullptr, plugin.library) << plugin.error;
        ASSERT_NE(nullptr, plugin.initialize);
        ASSERT_NE(nullptr, plugin.shutdown);
        Player().Reset();
        PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
        Player().SetCanPause(1);
        RecordingBrowser::Clear();
        m_Browser = RecordingBrowser::Record();
        ASSERT_EQ(0, plugin.initialize(&m_Browser, &m_Table));
    }

    void TearDown() override
    {
        if (LoadedPlugin().shutdown != nullptr) {
            LoadedPlugin().shutdown();
        }
    }

    static FakePlayer& Player()
    {
        return FakePlayer::Get();
    }

    // The element plays and the player reports that it plays; the element
    // receives the three events of a start, and the controller has done
    // the whole of its reaction before the test goes on.
    void PlayUntilPlaying(TestElement& element)
    {
        const size_t before = RecordingBrowser::EventsFor(element.Handle()).size();
        ASSERT_EQ(0, m_Table.play(element.Handle()));
        Player().ReportFromLibraryThread(VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
        ASSERT_TRUE(RecordingBrowser::WaitForEvents(element.Handle(), before + 3));
        WaitForDispatchThread();
    }

    // Two elements with URLs of their own; the first plays.
    void MakeBothPlayFirst(TestElement& first, TestElement& second)
    {
        ASSERT_EQ(0, first.NewWithUrl("http://media/first.mp4"));
        ASSERT_EQ(0, second.NewWithUrl("http://media/second.mp4"));
        ASSERT_NO_FATAL_FAILURE(PlayUntilPlaying(first));
    }

    // The dispatch thread handles one report at a time. To a move to
    // seeking with "media description changed" the controller only reads
    // the length of a playing player, so once that read shows, every
    // report before it has been handled.
    static void WaitForDispatchThread()
    {
        const int reads = Player().CallCount("vornstbapi_getLengthInSeconds");
        Player().ReportFromLibraryThread(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_SEEKING,
            VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED);
        ASSERT_TRUE(WaitUntil([reads] { return Player().CallCount("vornstbapi_getLengthInSeconds") > reads; }));
    }

    BrowserVideoFuncs m_Browser;
    VideoBackendFuncs m_Table;
};

TEST_F(BrowserHostTest, PluginTakesThePlayerLibraryFromTheHost)
{
    const Plugin& plugin = LoadedPlugin();
    ASSERT_NE(nullptr, plugin.canPlayType);
    ASSERT_NE(nullptr, plugin.canPlayUrl);
    EXPECT_EQ(0, plugin.canPlayType("video/mp4", 0, nullptr));
    EXPECT_EQ(-1, plugin.canPlayType("video/ogg", 0, nullptr));
    EXPECT_EQ(0, plugin.canPlayUrl(URL));
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_setColorKey(8, 8, 16)" }),
        Player().CallsTo("vornstbapi_setColorKey"));
    EXPECT_NE(nullptr, Player().Callback());
}

// The road of one element from g_new to g_destroy, with the player's
// reports coming from the library's thread and the browser's events from
// the plug-in's dispatch thread.
TEST_F(BrowserHostTest, OneElementPlaysItsUrlToTheEnd)
{
    Player().SetScreenSize(3);
    Player().SetStateAfter("vornstbapi_play", VORNSTBAPI_STATE_INITIALIZING);
    Player().SetLength(95);
    TestElement element(m_Table);
    OVB_t* const handle = element.Handle();

    // 1. The new element hears "video resize" at once, on this thread.
    ASSERT_EQ(0, element.NewWithUrl(URL));
    ASSERT_EQ(Types({ OVB_EVENT_VIDEO_RESIZE }), RecordingBrowser::TypesFor(handle));
    EXPECT_EQ(std::this_thread::get_id(), RecordingBrowser::EventsFor(handle)[0].thread);

    // 2. Window and settings are recorded while the element has no player.
    Player().ClearCalls();
    EXPECT_EQ(0, m_Table.set_display_rect(handle, { 100, 50, 640, 360 }, { 0, 0, 1280, 720 }, nullptr));
    EXPECT_EQ(0, m_Table.set_volume(handle, 0.5));
    EXPECT_EQ(0, m_Table.set_playback_rate(handle, 2.0));
    EXPECT_TRUE(Player().Calls().empty());

    // 3. Play starts the URL; the player is initializing.
    ASSERT_EQ(0, m_Table.play(handle));
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_play(\"" + std::string(URL) + "\")" }),
        Player().CallsTo("vornstbapi_play"));

    // 4. Initializing, then buffering: window, rate and volume reach the
    // player. Then playing: the three events of a start.
    Player().ClearCalls();
    Player().ReportFromLibraryThread(VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_EVENT_NONE);
    Player().MoveTo(VORNSTBAPI_STATE_BUFFERING);
    ASSERT_TRUE(WaitUntil([] { return Player().WasCalled("vornstbapi_setVolume"); }));
    EXPECT_EQ(
        std::vector<std::string>({ "vornstbapi_setWindowRect(100, 50, 640, 360)",
            "vornstbapi_setClipRect(100, 50, 640, 360)", "vornstbapi_setSpeed(512)", "vornstbapi_setVolume(50)" }),
        Only(Player().Calls(),
            { "vornstbapi_setWindowRect", "vornstbapi_setClipRect", "vornstbapi_setSpeed", "vornstbapi_setVolume" }));
    Player().MoveTo(VORNSTBAPI_STATE_PLAYING);
    ASSERT_TRUE(RecordingBrowser::WaitForEvents(handle, 4));
    EXPECT_EQ(
        Types({ OVB_EVENT_VIDEO_RESIZE, OVB_EVENT_VIDEO_RESIZE, OVB_EVENT_DURATION_CHANGE, OVB_EVENT_SEEK_COMPLETE }),
        RecordingBrowser::TypesFor(handle));

    // 5. Position (from the cache between queries that ask) and duration.
    Player().SetPosition(12);
    double seconds = 0.0;
    EXPECT_EQ(0, m_Table.get_position(handle, &seconds));
    EXPECT_EQ(12.0, seconds);
    Player().SetPosition(13);
    EXPECT_EQ(0, m_Table.get_position(handle, &seconds));
    EXPECT_EQ(12.0, seconds);
    EXPECT_EQ(0, m_Table.get_duration(handle, &seconds));
    EXPECT_EQ(95.0, seconds);

    // 6. The media ends.
    Player().MoveTo(VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_EVENT_END_OF_MEDIA);
    ASSERT_TRUE(RecordingBrowser::WaitForEvents(handle, 5));
    EXPECT_EQ(OVB_EVENT_PLAYBACK_END, RecordingBrowser::TypesFor(handle).back());
    const std::vector<BrowserEvent> events = RecordingBrowser::EventsFor(handle);
    for (size_t index = 1; index < events.size(); ++index) {
        SCOPED_TRACE("event " + std::to_string(index));
        EXPECT_NE(std::this_thread::get_id(), events[index].thread);
        EXPECT_EQ(events[1].thread, events[index].thread);
        EXPECT_EQ(0, events[index].param);
    }
    Player().MoveTo(VORNSTBAPI_STATE_STOPPED);

    // 7. The last element goes and takes the controller with it.
    StderrCapture capture;
    EXPECT_EQ(0, element.Destroy());
    EXPECT_EQ(nullptr, handle->plugin_instance);
    EXPECT_EQ(nullptr, Player().Callback());
    EXPECT_EQ("vornstbapi_setPlaybackEventCallback(NULL)",
        Player().CallsTo("vornstbapi_setPlaybackEventCallback").back());
    EXPECT_EQ(1u, capture.LinesWith(DISPATCH_FINISHED).size());
    EXPECT_EQ(1u, capture.LinesWith(CONTROLLER_DESTROYED).size());
    EXPECT_EQ(1u, capture.LinesWith(BANNER_TITLE).size());
    EXPECT_EQ(5u, RecordingBrowser::EventsFor(handle).size());
}

// The element that plays last owns the player: the previous owner's
// playback is stopped before the new URL starts, and only the owner hears
// the player's events.
TEST_F(BrowserHostTest, TwoElementsTakeThePlayerFromEachOther)
{
    TestElement first(m_Table);
    TestElement second(m_Table);
    ASSERT_NO_FATAL_FAILURE(MakeBothPlayFirst(first, second));

    Player().ClearCalls();
    ASSERT_NO_FATAL_FAILURE(PlayUntilPlaying(second));
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_stop()", "vornstbapi_play(\"http://media/second.mp4\")" }),
        Only(Player().Calls(), { "vornstbapi_stop", "vornstbapi_play" }));
    EXPECT_EQ(
        Types({ OVB_EVENT_VIDEO_RESIZE, OVB_EVENT_VIDEO_RESIZE, OVB_EVENT_DURATION_CHANGE, OVB_EVENT_SEEK_COMPLETE }),
        RecordingBrowser::TypesFor(second.Handle()));
    EXPECT_EQ(4u, RecordingBrowser::EventsFor(first.Handle()).size());
    double duration = 0.0;
    EXPECT_EQ(0, m_Table.get_duration(first.Handle(), &duration));
    EXPECT_TRUE(std::isnan(duration));

    Player().ClearCalls();
    ASSERT_NO_FATAL_FAILURE(PlayUntilPlaying(first));
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_stop()", "vornstbapi_play(\"http://media/first.mp4\")" }),
        Only(Player().Calls(), { "vornstbapi_stop", "vornstbapi_play" }));
    EXPECT_EQ(7u, RecordingBrowser::EventsFor(first.Handle()).size());
    EXPECT_EQ(4u, RecordingBrowser::EventsFor(second.Handle()).size());
}

// Destroying one of two elements, the owner of the player included, keeps
// the controller; the last one takes it; the next element to play gets a
// new one.
TEST_F(BrowserHostTest, LastElementDestroyedTakesTheController)
{
    TestElement first(m_Table);
    TestElement second(m_Table);
    ASSERT_NO_FATAL_FAILURE(MakeBothPlayFirst(first, second));
    Player().ClearCalls();
    {
        StderrCapture capture;
        EXPECT_EQ(0, first.Destroy());
        EXPECT_TRUE(capture.LinesWith(CONTROLLER_DESTROYED).empty());
        EXPECT_TRUE(capture.LinesWith(BANNER_TITLE).empty());
    }
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_stop()" }), Player().CallsExceptStateReads());
    EXPECT_NE(nullptr, Player().Callback());
    {
        StderrCapture capture;
        EXPECT_EQ(0, second.Destroy());
        EXPECT_EQ(1u, capture.LinesWith(CONTROLLER_DESTROYED).size());
        EXPECT_EQ(1u, capture.LinesWith(BANNER_TITLE).size());
    }
    EXPECT_EQ(nullptr, Player().Callback());

    TestElement third(m_Table);
    ASSERT_EQ(0, third.NewWithUrl("http://media/third.mp4"));
    Player().ClearCalls();
    ASSERT_NO_FATAL_FAILURE(PlayUntilPlaying(third));
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_setPlaybackEventCallback(callback)" }),
        Player().CallsTo("vornstbapi_setPlaybackEventCallback"));
}

// Shutdown while an element still owns the player: the element gives the
// player up before the controller goes, so nothing is left pointing at the
// destroyed controller (run under AddressSanitizer to see a dangling one).
class ShutdownTest : public BrowserHostTest {
protected:
    void ShutDownWhileOwning(TestElement& owner)
    {
        ASSERT_EQ(0, owner.NewWithUrl("http://media/owner.mp4"));
        ASSERT_NO_FATAL_FAILURE(PlayUntilPlaying(owner));
        Player().ClearCalls();
        EXPECT_EQ(0, LoadedPlugin().shutdown());
        EXPECT_EQ(std::vector<std::string>({ "vornstbapi_stop()", "vornstbapi_setPlaybackEventCallback(NULL)" }),
            Only(Player().Calls(), { "vornstbapi_stop", "vornstbapi_setPlaybackEventCallback" }));
        EXPECT_EQ(nullptr, Player().Callback());
        Player().ClearCalls();
    }
};

TEST_F(ShutdownTest, OwnerDestroyedAfterShutdownAndAnotherElementPlays)
{
    TestElement owner(m_Table);
    ASSERT_NO_FATAL_FAILURE(ShutDownWhileOwning(owner));
    EXPECT_EQ(0, owner.Destroy());
    EXPECT_TRUE(Player().CallsExceptStateReads().empty());

    TestElement next(m_Table);
    ASSERT_EQ(0, next.NewWithUrl("http://media/next.mp4"));
    ASSERT_NO_FATAL_FAILURE(PlayUntilPlaying(next));
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_setPlaybackEventCallback(callback)" }),
        Player().CallsTo("vornstbapi_setPlaybackEventCallback"));
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_play(\"http://media/next.mp4\")" }),
        Player().CallsTo("vornstbapi_play"));
}

TEST_F(ShutdownTest, OwnerPlaysAgainAfterShutdown)
{
    TestElement owner(m_Table);
    ASSERT_NO_FATAL_FAILURE(ShutDownWhileOwning(owner));
    ASSERT_NO_FATAL_FAILURE(PlayUntilPlaying(owner));
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_play(\"http://media/owner.mp4\")" }),
        Player().CallsTo("vornstbapi_play"));
    EXPECT_EQ(0, owner.Destroy());
}

} // namespace
