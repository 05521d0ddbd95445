// SPDX-License-Identifier: MIT
// Sharing the one player among elements: what an element's proxy hands to
// the real controller, when it gives the player up, and who hears events.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "FailingAllocations.h"
#include "PlaybackTest.h"

namespace {

// Trace keeps the lines of the classes named here. The first list shows what reaches the real
// controller, the second also shows where the proxies' own steps fall between the controller's.
const std::vector<std::string> CONTROLLER = { "PlaybackController" };
const std::vector<std::string> CONTROLLER_AND_PROXIES = { "PlaybackController", "PlaybackControllerProxy" };

// Play's line has an empty message, so the entry ends in the colon and a space; dropping the space
// would make the comparisons fail.
const char* const PROXY_PLAY = "PlaybackControllerProxy::Play: ";

// The user pointer in the registration is the proxy itself and the handler is the class's static
// procedure, so the pointer printed in the line tells which element the controller's events will
// go to.
std::string Registration(const PlaybackControllerProxy& proxy)
{
    return "PlaybackController::RegisterPlaybackEventHandler: "
        + HandlerPointer(PlaybackControllerProxy::PlaybackEventHandlerProc) + " " + Pointer(&proxy);
}

// What the real controller sees when an element that was given nothing but
// its URL takes the player over and plays.
CallList PlainHandOver(const PlaybackControllerProxy& proxy, const std::string& url)
{
    // The values are the ones handed over for settings the element was never given: empty
    // rectangles, volume 1, position 0, rate 1. Play contributes two lines, one on entry with an
    // empty message and one with the URL.
    return { "PlaybackController::SetPlaybackUrl: '" + url + "'",
        "PlaybackController::SetPlaybackWindow: 0/0/0/0 0/0/0/0", "PlaybackController::SetVolume: 1.000000",
        "PlaybackController::SetPosition: 0.000000", "PlaybackController::SetPlaybackRate: 1.000000",
        Registration(proxy), "PlaybackController::Play: ", "PlaybackController::Play: '" + url + "'" };
}

// The previous owner's unregistration and stop, as its proxy does them.
CallList Release()
{
    // The handler is taken away before the stop, so nothing that the stop causes can reach the old
    // owner. The null pointers go through Pointer because "%p" prints null differently from one C
    // library to another.
    return { "PlaybackController::RegisterPlaybackEventHandler: " + Pointer(nullptr) + " " + Pointer(nullptr),
        "PlaybackControllerProxy::Stop: ", "PlaybackController::Stop: " };
}

// The first list is taken by value and extended in place, so callers can pass temporaries and
// brace lists and nest the calls.
CallList Joined(CallList first, const CallList& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(PlaybackTest, NewElementAnswersFromItsStubWithoutThePlayer)
{
    Element element;
    // Both outputs start at values that differ from the expected answers, -1 against 0 and 0
    // against NaN, so a getter that returned true without writing would fail.
    double position = -1.0;
    double duration = 0.0;
    EXPECT_TRUE(element.proxy.GetPosition(position));
    EXPECT_EQ(0.0, position);
    EXPECT_TRUE(element.proxy.GetDuration(duration));
    // NaN compares unequal even to itself, so an unknown duration has to be tested with isnan and
    // not with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(duration));
    EXPECT_TRUE(element.proxy.Pause());
    EXPECT_TRUE(element.proxy.Stop());
    EXPECT_FALSE(element.proxy.IsActivated());
    EXPECT_EQ(CallList {}, m_Player.Calls());
}

TEST_F(PlaybackTest, ProxyDropsEventsWithoutUserOrHandler)
{
    Element element;
    PlaybackEvent event = SEEKED;
    StderrCapture capture;
    // With a null user pointer there is no proxy to forward to. The comparison covers the whole
    // capture, so the procedure's own line is the last thing that may happen.
    PlaybackControllerProxy::PlaybackEventHandlerProc(event, nullptr);
    EXPECT_EQ(CallList { "[VERBOSE] static void PlaybackControllerProxy::PlaybackEventHandlerProc("
                         "IPlaybackController::PlaybackEvents&, void*): 'seek complete' "
                  + Pointer(nullptr) + "\n" },
        capture.Lines());

    // Here the user pointer is valid but the handler is null: the event gets as far as Notify,
    // which writes its line, and the recorder behind the null handler stays empty.
    element.proxy.RegisterPlaybackEventHandler(nullptr, &element.events);
    PlaybackControllerProxy::PlaybackEventHandlerProc(event, &element.proxy);
    EXPECT_EQ(1u, capture.LinesWith("] void PlaybackControllerProxy::Notify(").size());
    EXPECT_EQ(EventList {}, element.events.Events());
}

// One hand-over: settings runs on the proxy before its first Play, handed holds the setter lines
// the controller must then see, url is what Play prints, and events is what the element has heard
// by the time Play returns.
struct HandOver {
    const char* name;
    std::function<void(PlaybackControllerProxy&)> settings;
    CallList handed;
    std::string url;
    EventList events;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// type; without it a failing case would be shown as raw bytes.
void PrintTo(const HandOver& handOver, std::ostream* out)
{
    *out << handOver.name;
}

class HandOverTest : public PlaybackTest, public ::testing::WithParamInterface<HandOver> {};

// The settings go over in a fixed order whatever order they were given in,
// and the element registers last: the "seek complete" of the position
// handed to a stopped player reaches no element, which heard its seek's
// one "seek complete" from its stub.
TEST_P(HandOverTest, SettingsReachTheControllerInOrderThenRegistrationThenPlay)
{
    Element element;
    GetParam().settings(element.proxy);
    EXPECT_EQ(CallList {}, m_Player.Calls()) << "an element without the player touched it";

    StderrCapture capture;
    EXPECT_TRUE(element.proxy.Play());
    // The five setter lines, the registration and Play's two lines are compared as one list of
    // eight, so an extra, missing or swapped call fails the test.
    CallList expected = GetParam().handed;
    expected.push_back(Registration(element.proxy));
    expected.push_back("PlaybackController::Play: ");
    expected.push_back("PlaybackController::Play: '" + GetParam().url + "'");
    EXPECT_EQ(expected, Trace(capture, CONTROLLER));
    EXPECT_EQ(CallList { "[VERBOSE] void PlaybackControllerProxy::Activate(): playback_controller_stub\n" },
        capture.LinesWith("playback_controller_stub"));
    // No player report has been made yet. With settings given, the one "seek complete" stems from
    // SetPosition(12.0) on the stub; with nothing given, position 0 is handed over too and the
    // element still hears nothing.
    EXPECT_EQ(GetParam().events, element.events.Events());
    EXPECT_TRUE(element.proxy.IsActivated());
}

INSTANTIATE_TEST_SUITE_P(Proxy, HandOverTest,
    ::testing::Values(
        HandOver { "settings given",
            [](PlaybackControllerProxy& proxy) {
                // Eight different numbers make a swapped rectangle or a swapped field visible in
                // the printed line.
                OVB_Rect first = { 1, 2, 3, 4 };
                OVB_Rect second = { 5, 6, 7, 8 };
                // The setters run in exactly the reverse of the expected order, so a proxy that
                // merely replayed the calls as they came would fail.
                proxy.SetPlaybackRate(2.0);
                proxy.SetPosition(12.0);
                proxy.SetVolume(0.5);
                proxy.SetPlaybackWindow(first, second);
                proxy.SetPlaybackUrl("http://media/a.mp4");
            },
            { "PlaybackController::SetPlaybackUrl: 'http://media/a.mp4'",
                "PlaybackController::SetPlaybackWindow: 1/2/3/4 5/6/7/8", "PlaybackController::SetVolume: 0.500000",
                "PlaybackController::SetPosition: 12.000000", "PlaybackController::SetPlaybackRate: 2.000000" },
            "http://media/a.mp4", EventList { SEEKED } },
        HandOver { "nothing given", [](PlaybackControllerProxy&) {},
            { "PlaybackController::SetPlaybackUrl: ''", "PlaybackController::SetPlaybackWindow: 0/0/0/0 0/0/0/0",
                "PlaybackController::SetVolume: 1.000000", "PlaybackController::SetPosition: 0.000000",
                "PlaybackController::SetPlaybackRate: 1.000000" },
            "", EventList {} }));

// A reports where its own stub left it, not where its playback stopped.
TEST_F(PlaybackTest, SecondElementTakesThePlayerFromTheFirst)
{
    Element first;
    Element second;
    // Given before the first Play, so it is recorded in the stub; the test comes back to this 7.0
    // after the player has been lost.
    first.proxy.SetPosition(7.0);
    first.proxy.Play();
    ReportStart();
    second.proxy.SetPlaybackUrl("http://media/b.mp4");

    StderrCapture capture;
    EXPECT_TRUE(second.proxy.Play());
    // The second element's Play comes first, then the first element is released, and the new
    // settings follow. Handing over before the release would let the old owner's stop hit the new
    // owner's playback.
    EXPECT_EQ(Joined(Joined({ PROXY_PLAY }, Release()), PlainHandOver(second.proxy, "http://media/b.mp4")),
        Trace(capture, CONTROLLER_AND_PROXIES));
    EXPECT_TRUE(m_Player.WasCalled("vornstbapi_stop"));
    EXPECT_FALSE(first.proxy.IsActivated());
    EXPECT_TRUE(second.proxy.IsActivated());

    // The player now stands at 42. An answer of 7.0 from the first element therefore proves that
    // it no longer asks the player.
    m_Player.SetPosition(42);
    double position = 0.0;
    double duration = 0.0;
    first.proxy.GetPosition(position);
    first.proxy.GetDuration(duration);
    EXPECT_EQ(7.0, position);
    EXPECT_TRUE(std::isnan(duration));

    // The first element has already heard its stub's seek and its own start; clearing them makes
    // any event of the second playback stand out.
    first.events.Clear();
    ReportStart();
    EXPECT_EQ(EventList {}, first.events.Events());
    EXPECT_EQ((EventList { RESIZE, DURATION, SEEKED }), second.events.Events());
}

// givenWithoutThePlayer decides whether the first element's stub holds a volume before it owns the
// player; handed is the one SetVolume line expected when it takes the player back.
struct Volume {
    const char* name;
    bool givenWithoutThePlayer;
    const char* handed;
};

void PrintTo(const Volume& volume, std::ostream* out)
{
    *out << volume.name;
}

class ForgottenVolumeTest : public PlaybackTest, public ::testing::WithParamInterface<Volume> {};

TEST_P(ForgottenVolumeTest, VolumeGivenWhileOwningThePlayerIsNotHandedOverAgain)
{
    Element first;
    Element second;
    if (GetParam().givenWithoutThePlayer) {
        first.proxy.SetVolume(0.3);
    }
    first.proxy.Play();
    // The first element owns the player here, so 0.8 goes to the controller and leaves the stub's
    // record as it was.
    first.proxy.SetVolume(0.8);
    second.proxy.Play();

    // Captured from here on, the trace holds a single hand-over, the first element's return, and
    // so a single SetVolume line: 0.3 if the stub was given it, otherwise the default 1.0, but not
    // 0.8.
    StderrCapture capture;
    first.proxy.Play();
    CallList volumes;
    for (const std::string& call : Trace(capture, CONTROLLER)) {
        if (call.find("::SetVolume:") != std::string::npos) {
            volumes.push_back(call);
        }
    }
    EXPECT_EQ(CallList { GetParam().handed }, volumes);
}

INSTANTIATE_TEST_SUITE_P(Proxy, ForgottenVolumeTest,
    ::testing::Values(Volume { "given before the player", true, "PlaybackController::SetVolume: 0.300000" },
        Volume { "never given before", false, "PlaybackController::SetVolume: 1.000000" }));

TEST_F(PlaybackTest, DestroyingTheOwnerStopsThePlayerAndLeavesNoOwner)
{
    // Held by pointer so that the test can destroy the owner at a chosen moment and look at the
    // player afterwards.
    auto owner = std::make_unique<Element>();
    owner->proxy.Play();
    m_Player.ClearCalls();

    StderrCapture capture;
    owner.reset();
    EXPECT_EQ(Joined({ "PlaybackControllerProxy::~PlaybackControllerProxy: " }, Release()),
        Trace(capture, CONTROLLER_AND_PROXIES));
    EXPECT_TRUE(m_Player.WasCalled("vornstbapi_stop"));

    Element next;
    StderrCapture nextCapture;
    next.proxy.Play();
    // No release stands between Play and the hand-over. Had the destructor left the dead proxy
    // registered as the owner, this Play would try to release it.
    EXPECT_EQ(Joined({ PROXY_PLAY }, PlainHandOver(next.proxy, "")), Trace(nextCapture, CONTROLLER_AND_PROXIES));
}

TEST_F(PlaybackTest, DestroyingAnotherElementLeavesTheOwnerAlone)
{
    Element owner;
    owner.proxy.Play();
    auto other = std::make_unique<Element>();
    m_Player.ClearCalls();

    StderrCapture capture;
    other.reset();
    EXPECT_EQ(CallList {}, m_Player.Calls());
    // The controller's lines alone are compared, because a proxy's destructor writes a line of its
    // own even when it has nothing to give up.
    EXPECT_EQ(CallList {}, Trace(capture, CONTROLLER));
    EXPECT_TRUE(owner.proxy.IsActivated());
    // An untouched player is not enough: the start events show that the owner's handler is still
    // registered as well.
    ReportStart();
    EXPECT_EQ((EventList { RESIZE, DURATION, SEEKED }), owner.events.Events());
}

// Stop keeps the element the owner: playing it again hands nothing over.
TEST_F(PlaybackTest, StoppedOwnerKeepsThePlayer)
{
    Element owner;
    owner.proxy.SetPlaybackUrl("http://media/a.mp4");
    owner.proxy.Play();
    m_Player.ClearCalls();

    EXPECT_TRUE(owner.proxy.Stop());
    EXPECT_TRUE(m_Player.WasCalled("vornstbapi_stop"));
    EXPECT_TRUE(owner.proxy.IsActivated());

    StderrCapture capture;
    EXPECT_TRUE(owner.proxy.Play());
    // There is no SetPlaybackUrl line, yet Play prints the URL: the controller keeps it across
    // Stop.
    EXPECT_EQ((CallList { PROXY_PLAY, "PlaybackController::Play: ", "PlaybackController::Play: 'http://media/a.mp4'" }),
        Trace(capture, CONTROLLER_AND_PROXIES));
    EXPECT_EQ(CallList { "vornstbapi_play(\"http://media/a.mp4\")" }, m_Player.CallsTo("vornstbapi_play"));
}

// The player's own reports travel over the dispatch thread.
TEST_F(PlaybackTest, EventsReachOnlyTheOwnerOnTheDispatchThread)
{
    Element first;
    Element second;
    // Unlike Report, which runs the controller's reaction on the test's thread, MoveTo lets the
    // player report by itself, so the events arrive later and the test has to wait for them.
    const auto start = [this] {
        m_Player.MoveTo(VORNSTBAPI_STATE_INITIALIZING);
        m_Player.MoveTo(VORNSTBAPI_STATE_BUFFERING);
        m_Player.MoveTo(VORNSTBAPI_STATE_PLAYING);
    };
    first.proxy.Play();
    start();
    // An assertion and not an expectation, because front() below needs a recorded thread. It also
    // makes sure the first playback's events are in before the second element takes over.
    ASSERT_TRUE(WaitUntil([&first] { return first.events.Events().size() == 3; }));
    EXPECT_EQ((EventList { RESIZE, DURATION, SEEKED }), first.events.Events());
    EXPECT_NE(std::this_thread::get_id(), first.events.Threads().front());

    second.proxy.Play();
    start();
    ASSERT_TRUE(WaitUntil([&second] { return second.events.Events().size() == 3; }));
    EXPECT_EQ((EventList { RESIZE, DURATION, SEEKED }), second.events.Events());
    EXPECT_EQ(3u, first.events.Events().size());
}

// What shutdown does before it destroys the controller: afterwards the
// element plays again through a new one, with what its stub recorded.
TEST_F(PlaybackTest, ReleasedOwnerPlaysAgainThroughANewController)
{
    Element owner;
    owner.proxy.Play();
    m_Player.ClearCalls();

    // The release has to come before Destroy: it puts the owner back on its stub while the
    // controller it was using still exists.
    PlaybackControllerProxy::ReleaseActiveProxy();
    EXPECT_FALSE(owner.proxy.IsActivated());
    EXPECT_TRUE(m_Player.WasCalled("vornstbapi_stop"));
    PlaybackController::Destroy();

    StderrCapture capture;
    EXPECT_TRUE(owner.proxy.Play());
    // One GetInstance line shows that Play fetched the controller again instead of using a pointer
    // kept from before.
    EXPECT_EQ(1u, capture.LinesWith("PlaybackController::GetInstance(): ").size());
    EXPECT_EQ(Joined({ PROXY_PLAY }, PlainHandOver(owner.proxy, "")), Trace(capture, CONTROLLER_AND_PROXIES));
    EXPECT_TRUE(owner.proxy.IsActivated());
}

TEST_F(PlaybackTest, ReleaseWithoutOwnerTouchesNothing)
{
    Element element;
    // Creates the controller first, so that there would be something to stop if the release acted
    // without an owner.
    Controller();
    m_Player.ClearCalls();
    PlaybackControllerProxy::ReleaseActiveProxy();
    EXPECT_EQ(CallList {}, m_Player.Calls());
}

// When no controller can be made the element keeps its stub and what it
// recorded, and the next play tries again.
TEST_F(PlaybackTest, ElementStaysOnItsStubWhenNoControllerCanBeMade)
{
    if (!FailingAllocations::Available()) {
        GTEST_SKIP() << "the sanitizer's runtime keeps its own non-throwing operator new";
    }
    Element element;
    element.proxy.SetPosition(5.0);
    // One refusal is enough, as the controller is created with the non-throwing operator new. The
    // object is still in scope at the retry, which succeeds because that refusal is used up.
    FailingAllocations failing(1);

    StderrCapture capture;
    EXPECT_FALSE(element.proxy.Play());
    EXPECT_EQ(1, failing.Refused());
    EXPECT_EQ(CallList { "[VERBOSE] static IPlaybackController* PlaybackController::GetInstance(): " + Pointer(nullptr)
                  + "\n" },
        capture.LinesWith("GetInstance()"));
    EXPECT_FALSE(element.proxy.IsActivated());
    EXPECT_EQ(CallList {}, m_Player.Calls());
    double position = 0.0;
    element.proxy.GetPosition(position);
    EXPECT_EQ(5.0, position);

    StderrCapture retry;
    EXPECT_TRUE(element.proxy.Play());
    EXPECT_TRUE(element.proxy.IsActivated());
    const CallList trace = Trace(retry, CONTROLLER);
    // The retry hands over 5.0, so the failed attempt did not lose what the stub had recorded.
    EXPECT_NE(trace.end(), std::find(trace.begin(), trace.end(), "PlaybackController::SetPosition: 5.000000"));
}

// The hand-over runs only inside Play, under the proxies' command lock; a
// debug build stops when it is called without it.
TEST(ProxyDeathTest, HandOverOutsidePlayStopsADebugBuild)
{
#ifdef NDEBUG
    // GTEST_SKIP returns from the test, so in a release build the rest is compiled but does not
    // run.
    GTEST_SKIP() << "lock assertions check only in debug builds";
#endif
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    PlaybackControllerProxy proxy;
    // In the "threadsafe" style the child process runs the test again from its start, so it builds
    // its own proxy before it reaches this call.
    EXPECT_DEATH(proxy.MakeCurrentProxyActive(), "Mutex::AssertHeld");
}

} // namespace
