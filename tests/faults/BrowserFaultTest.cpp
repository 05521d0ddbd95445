// SPDX-License-Identifier: MIT
// Player-library faults as the browser sees them: each library function
// that the plug-in calls fails, with each of 1, 2, 3, 1000, 1001 and 42,
// at the moment a browser call (or the plug-in's reaction to a player
// report) needs it, and so do all state reads. The browser call must
// return at once with the result the plug-in promises (docs/faults.md),
// bounded waits included, and nothing may reach an element that does not
// own the player.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FakePlayer.h"
#include "FaultBrowser.h"
#include "StderrCapture.h"
#include "VirtualTime.h"

namespace {

const int FAILURES[] = { 1, 2, 3, 1000, 1001, 42 };
// Sleeps of this length are taken as the polls of a transition wait. It has to match the interval
// at which the controller polls, or the count stays 0 and NoWait has nothing to go by.
const useconds_t TRANSITION_POLL_US = 100000;

// What the act saw, for the checks that follow it.
struct Observed {
    // Starts at -1.0, which neither expected substitute equals (0.0 for a position, NaN for a
    // duration), so an act that writes no value fails its check.
    double m_Value;
    int m_TransitionPolls;
};

// One row of the table. The test runs m_Prepare while the library still works, then makes
// m_Function fail, runs m_Act and compares its return value with m_Result; the same m_Result holds
// for every code in FAILURES.
struct BrowserFault {
    const char* m_Name;
    const char* m_Function;
    std::function<void(FaultBrowser&)> m_Prepare;
    // Returns the browser call's result; the double receives what a position or duration read
    // delivers and is left alone by the other acts.
    std::function<int(FaultBrowser&, double&)> m_Act;
    int m_Result;
    // May be null, which leaves an empty std::function that the test skips.
    std::function<void(FaultBrowser&, const Observed&)> m_Check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrowserFault; without it a failing case would print the row as raw bytes.
void PrintTo(const BrowserFault& fault, std::ostream* stream)
{
    *stream << fault.m_Name;
}

const OVB_Rect WINDOW = { 100, 50, 640, 360 };
const OVB_Rect SCREEN = { 0, 0, 1920, 1080 };

FakePlayer& Player()
{
    return FakePlayer::Get();
}

void Nothing(FaultBrowser&)
{
}

void Element(FaultBrowser& browser)
{
    browser.New(0);
}

void OwnerPlaying(FaultBrowser& browser)
{
    browser.NewOwner(0);
}

// The pause has to succeed here, before the failure is installed, so that the Play that follows
// goes through vornstbapi_resume, the function its row makes fail.
void OwnerPaused(FaultBrowser& browser)
{
    browser.NewOwner(0);
    browser.Table().pause(browser.Element(0));
}

void OwnerAndSecondElement(FaultBrowser& browser)
{
    browser.NewOwner(0);
    browser.New(1);
}

// Leads the screen size lookup on to vornstbapi_getVideoMode; otherwise the failure that the row
// installs would not be met.
void ScreenFromVideoMode(FaultBrowser&)
{
    Player().SetScreenSize(0);
    Player().SetVideoMode(7);
}

// The player reports its start; 0 once the element has heard the last of
// the start's events.
int ReportStart(FaultBrowser& browser, bool fromInitializing)
{
    if (fromInitializing) {
        Player().Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_NONE);
    }
    Player().Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
    // Turns the wait into a browser-style result, so that an act can return it and a missing event
    // shows up as -1 against the expected 0.
    return browser.WaitForEvents(0, OVB_EVENT_SEEK_COMPLETE, 1) ? 0 : -1;
}

int Play(FaultBrowser& browser, double&)
{
    return browser.Table().play(browser.Element(0));
}

int Pause(FaultBrowser& browser, double&)
{
    return browser.Table().pause(browser.Element(0));
}

int SetVolume(FaultBrowser& browser, double&)
{
    return browser.Table().set_volume(browser.Element(0), 0.5);
}

int SetRate(FaultBrowser& browser, double&)
{
    return browser.Table().set_playback_rate(browser.Element(0), 2.0);
}

int SetWindow(FaultBrowser& browser, double&)
{
    return browser.Table().set_display_rect(browser.Element(0), WINDOW, SCREEN, nullptr);
}

int SetPosition(FaultBrowser& browser, double&)
{
    return browser.Table().set_position(browser.Element(0), 30.0);
}

int GetPosition(FaultBrowser& browser, double& value)
{
    // A working read would deliver 42, so the 0.0 that PositionZero expects can't be mistaken for
    // the player's real position. GetDuration sets 120 for the same reason.
    Player().SetPosition(42);
    return browser.Table().get_position(browser.Element(0), &value);
}

int GetDuration(FaultBrowser& browser, double& value)
{
    Player().SetLength(120);
    return browser.Table().get_duration(browser.Element(0), &value);
}

int DestroyOwner(FaultBrowser& browser, double&)
{
    return browser.Destroy(0);
}

// The first element owns the player, so this play makes the controller stop that playback before
// it may start the second one. If the stop can't be done, play returns -1 and the library's play
// is not reached.
int SecondElementPlays(FaultBrowser& browser, double&)
{
    browser.Audit().Playing(browser.Element(1));
    const int result = browser.Table().play(browser.Element(1));
    browser.Audit().Played(browser.Element(1), true);
    return result;
}

// A screen of unknown size is 0 x 0: every window becomes all zeros, the
// same as the stored one, and is never sent.
int NewThenWindow(FaultBrowser& browser, double&)
{
    // The result of New is what the row judges: creation must succeed although the screen size
    // can't be read. The play after it makes the element the owner, without which the window would
    // not be sent in any case and the count of 0 would prove nothing.
    const int result = browser.New(0);
    browser.Table().play(browser.Element(0));
    EXPECT_EQ(0, browser.Table().set_display_rect(browser.Element(0), WINDOW, SCREEN, nullptr));
    EXPECT_EQ(0, Player().CallCount("vornstbapi_setWindowRect"));
    return result;
}

// The browser's constructor has already initialized the plug-in with a working library, so the
// colour key must be set a second time to meet the failure.
int InitializeAgain(FaultBrowser& browser, double&)
{
    return browser.Initialize();
}

// The live flag stays as it was (not live), so the pause pauses.
int StartThenPause(FaultBrowser& browser, double& value)
{
    EXPECT_EQ(0, ReportStart(browser, false));
    return Pause(browser, value);
}

int StartFromInitializing(FaultBrowser& browser, double&)
{
    return ReportStart(browser, true);
}

// A refused command starts no transition, so waiting for one would only use up the whole bounded
// wait before the same -1.
void NoWait(FaultBrowser&, const Observed& observed)
{
    EXPECT_EQ(0, observed.m_TransitionPolls);
}

void PositionZero(FaultBrowser&, const Observed& observed)
{
    EXPECT_EQ(0.0, observed.m_Value);
}

void DurationUnknown(FaultBrowser&, const Observed& observed)
{
    // NaN is unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(observed.m_Value));
}

// No waiting here: the event must have been raised by the time set_position returned. The call
// gives 0 although the seek failed, so the element still has to hear that the seek is over.
void SeekCompletedAtOnce(FaultBrowser& browser, const Observed&)
{
    const std::vector<int> heard = browser.Audit().EventsFor(browser.Element(0));
    // back() on an empty vector is undefined. The assertion leaves just this function; the test
    // goes on to its audit check.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(OVB_EVENT_SEEK_COMPLETE, heard.back());
}

void StopTriedEveryTime(FaultBrowser&, const Observed&)
{
    // 301 attempts of the controller's stop loop, then the one of the
    // controller's destruction.
    EXPECT_EQ(302, Player().CallCount("vornstbapi_stop"));
}

// The same 301 attempts of the stop loop, but both elements still exist, so the controller lives
// on and its destruction adds no 302nd.
void StopTriedByTheHandOver(FaultBrowser&, const Observed&)
{
    EXPECT_EQ(301, Player().CallCount("vornstbapi_stop"));
    EXPECT_FALSE(Player().WasCalled("vornstbapi_play"));
}

// With the state unreadable the controller can't tell that anything is playing, so it does not
// enter the stop loop.
void StopNeverCalled(FaultBrowser&, const Observed&)
{
    EXPECT_FALSE(Player().WasCalled("vornstbapi_stop"));
}

// The window goes to the library before the clip, and a refused window ends the call there.
void ClipNotSet(FaultBrowser&, const Observed&)
{
    EXPECT_FALSE(Player().WasCalled("vornstbapi_setClipRect"));
}

// Tells the two ways of pausing apart: an element taken for live would have been stopped instead.
void PausedNotStopped(FaultBrowser&, const Observed&)
{
    EXPECT_EQ(1, Player().CallCount("vornstbapi_pause"));
    EXPECT_FALSE(Player().WasCalled("vornstbapi_stop"));
}

// The start's settings are tried once each, the refused one included.
void StartSettingsTried(FaultBrowser&, const Observed&)
{
    // Three rows share this check, each refusing another of these settings. A count of 1 for each
    // shows that a refusal neither holds back the other settings nor is retried.
    EXPECT_EQ(1, Player().CallCount("vornstbapi_setSpeed"));
    EXPECT_EQ(1, Player().CallCount("vornstbapi_setVolume"));
    EXPECT_EQ(1, Player().CallCount("vornstbapi_setWindowRect"));
}

const char* const STATE_READ = "vornstbapi_getPlaybackState";

// Refused play, pause, resume, volume, rate and window commands are promised -1. Position and
// duration reads, seeks and an element's destruction are promised 0, the reads with a substitute
// value and the seek with its completion event.
const BrowserFault BROWSER_FAULTS[] = {
    { "ColorKeyRefusedAtInitialize", "vornstbapi_setColorKey", Nothing, InitializeAgain, 0, nullptr },
    { "ScreenSizeUnknown", "vornstbapi_getScreenSize", Nothing, NewThenWindow, 0, nullptr },
    { "VideoModeUnknown", "vornstbapi_getVideoMode", ScreenFromVideoMode, NewThenWindow, 0, nullptr },
    { "PlayRefused", "vornstbapi_play", Element, Play, -1, NoWait },
    { "PauseRefused", "vornstbapi_pause", OwnerPlaying, Pause, -1, NoWait },
    { "ResumeRefused", "vornstbapi_resume", OwnerPaused, Play, -1, NoWait },
    { "StopRefusedWhenTheOwnerGoes", "vornstbapi_stop", OwnerPlaying, DestroyOwner, 0, StopTriedEveryTime },
    { "StopRefusedWhenAnotherElementPlays", "vornstbapi_stop", OwnerAndSecondElement, SecondElementPlays, -1,
        StopTriedByTheHandOver },
    { "VolumeRefused", "vornstbapi_setVolume", OwnerPlaying, SetVolume, -1, nullptr },
    { "SpeedRefused", "vornstbapi_setSpeed", OwnerPlaying, SetRate, -1, nullptr },
    { "WindowRefused", "vornstbapi_setWindowRect", OwnerPlaying, SetWindow, -1, ClipNotSet },
    { "ClipRefused", "vornstbapi_setClipRect", OwnerPlaying, SetWindow, -1, nullptr },
    { "PositionUnreadable", "vornstbapi_getPositionInSeconds", OwnerPlaying, GetPosition, 0, PositionZero },
    { "SeekRefused", "vornstbapi_setPositionInSeconds", OwnerPlaying, SetPosition, 0, SeekCompletedAtOnce },
    { "LengthUnreadable", "vornstbapi_getLengthInSeconds", OwnerPlaying, GetDuration, 0, DurationUnknown },
    { "PausabilityUnreadableAtTheStart", "vornstbapi_canPause", OwnerPlaying, StartThenPause, 0, PausedNotStopped },
    { "WindowRefusedAtTheStart", "vornstbapi_setWindowRect", OwnerPlaying, StartFromInitializing, 0,
        StartSettingsTried },
    { "SpeedRefusedAtTheStart", "vornstbapi_setSpeed", OwnerPlaying, StartFromInitializing, 0, StartSettingsTried },
    { "VolumeRefusedAtTheStart", "vornstbapi_setVolume", OwnerPlaying, StartFromInitializing, 0, StartSettingsTried },
    { "StateUnreadableAtPlay", STATE_READ, Element, Play, -1, NoWait },
    { "StateUnreadableAtPause", STATE_READ, OwnerPlaying, Pause, -1, NoWait },
    { "StateUnreadableAtVolume", STATE_READ, OwnerPlaying, SetVolume, -1, nullptr },
    { "StateUnreadableAtRate", STATE_READ, OwnerPlaying, SetRate, -1, nullptr },
    { "StateUnreadableAtWindow", STATE_READ, OwnerPlaying, SetWindow, -1, nullptr },
    { "StateUnreadableAtPosition", STATE_READ, OwnerPlaying, GetPosition, 0, PositionZero },
    { "StateUnreadableAtDuration", STATE_READ, OwnerPlaying, GetDuration, 0, DurationUnknown },
    { "StateUnreadableAtSeek", STATE_READ, OwnerPlaying, SetPosition, 0, SeekCompletedAtOnce },
    { "StateUnreadableWhenTheOwnerGoes", STATE_READ, OwnerPlaying, DestroyOwner, 0, StopNeverCalled },
    { "StateUnreadableWhenAnotherElementPlays", STATE_READ, OwnerAndSecondElement, SecondElementPlays, -1,
        StopNeverCalled },
};

class BrowserFaultTest : public ::testing::TestWithParam<BrowserFault> {};

TEST_P(BrowserFaultTest, GivesThePromisedResultWithoutHanging)
{
    const BrowserFault& fault = GetParam();
    VirtualTime time;
    for (int failure : FAILURES) {
        SCOPED_TRACE(std::string(fault.m_Function) + " returning " + std::to_string(failure));
        // A new browser for each code, so that no element or controller left from the previous
        // failure affects this one.
        FaultBrowser browser;
        fault.m_Prepare(browser);
        // Forgets the calls of the preparation, so that the exact counts in the checks, such as
        // 302 stops, cover the act alone. The failure is set after the preparation for the same
        // reason: that part needs a working library.
        Player().ClearCalls();
        Player().SetResult(fault.m_Function, failure);
        // The virtual clock outlives the loop's rounds and its count runs on, so the act's polls
        // are the difference.
        const int pollsBefore = time.SleepCount(TRANSITION_POLL_US);
        Observed observed = { -1.0, 0 };

        EXPECT_EQ(fault.m_Result, fault.m_Act(browser, observed.m_Value));
        observed.m_TransitionPolls = time.SleepCount(TRANSITION_POLL_US) - pollsBefore;
        if (fault.m_Check) {
            fault.m_Check(browser, observed);
        }
        EXPECT_EQ(std::vector<std::string>(), browser.Audit().Violations());
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(EveryFault, BrowserFaultTest, ::testing::ValuesIn(BROWSER_FAULTS),
    [](const ::testing::TestParamInfo<BrowserFault>& info) { return std::string(info.param.m_Name); });

// Without the library's reports the controller still drives the player;
// the element hears only what the browser's own calls raise, and the next
// controller asks the library again.
TEST(RegistrationRefusedByTheLibrary, LeavesPlaybackWorkingWithoutReports)
{
    VirtualTime time;
    for (int failure : FAILURES) {
        SCOPED_TRACE("registration refused with " + std::to_string(failure));
        // Not initialized yet: initializing makes the controller, which registers its callback at
        // once, so the refusal must be in place first.
        FaultBrowser browser(false);
        Player().SetResult("vornstbapi_setPlaybackEventCallback", failure);
        {
            StderrCapture capture;
            EXPECT_EQ(0, browser.Initialize());
            EXPECT_EQ(1u,
                capture
                    .LinesWith("[ERROR] PlaybackController::PlaybackController(): failed to register "
                               "callback\n")
                    .size());
        }
        browser.NewOwner(0);
        EXPECT_EQ(1, Player().CallCount("vornstbapi_play"));
        // False because no callback is registered that could take the report.
        EXPECT_FALSE(Player().Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE));
        EXPECT_EQ(0, browser.Table().set_position(browser.Element(0), 30.0));
        // The seek itself was accepted, so its completion would have to come from a player report,
        // and none can arrive.
        EXPECT_EQ(std::vector<int>({ OVB_EVENT_VIDEO_RESIZE }), browser.Audit().EventsFor(browser.Element(0)));

        // Must precede the destruction and the new owner: destroying the sole element takes the
        // controller with it, and the next element's controller registers anew, now with success.
        Player().SetResult("vornstbapi_setPlaybackEventCallback", 0);
        EXPECT_EQ(0, browser.Destroy(0));
        browser.NewOwner(1);
        EXPECT_NE(nullptr, Player().Callback());
        EXPECT_EQ(std::vector<std::string>(), browser.Audit().Violations());
    }
}

} // namespace
