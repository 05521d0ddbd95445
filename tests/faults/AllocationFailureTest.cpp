// SPDX-License-Identifier: MIT
// The plug-in's non-throwing allocations failing: the adapter's, the
// playback controller's and an element's. The browser's calls must go on
// without a crash and with the results of docs/faults.md, and a later
// allocation that succeeds must bring the plug-in back to normal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FailingAllocations.h"
#include "FakePlayer.h"
#include "FaultBrowser.h"
#include "StderrCapture.h"
#include "VirtualTime.h"
#include "stb/VornStbApi.h"

namespace {

const char* const NO_ADAPTER = "[VERBOSE] static VornStbApi* VornStbApi::GetInstance(): (nil)\n";
const char* const NO_CONTROLLER = "[VERBOSE] static IPlaybackController* PlaybackController::GetInstance(): (nil)\n";
const char* const BANNER = "************** PlaybackController::Destroy() **********************\n";

FakePlayer& Player()
{
    return FakePlayer::Get();
}

class AllocationFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FailingAllocations::Available()) {
            GTEST_SKIP() << "the non-throwing operator new belongs to the sanitizer's runtime here";
        }
    }
};

// The adapter is made once per process and never destroyed, so this case
// needs a process in which nothing has made it yet; ctest gives each test
// a process of its own.
TEST_F(AllocationFailure, WithoutAnAdapterTheBackendStartsAndElementsWaitForIt)
{
    {
        FailingAllocations failing;
        if (VornStbApi::GetInstance() != nullptr) {
            GTEST_SKIP() << "the adapter was made earlier in this process; run this test alone";
        }
    }
    VirtualTime time;
    FaultBrowser browser(false);
    {
        FailingAllocations failing;
        StderrCapture capture;
        EXPECT_EQ(0, browser.Initialize());
        EXPECT_EQ(-1, browser.New(0));
        EXPECT_EQ(nullptr, browser.Element(0)->plugin_instance);
        // Each caller that found no adapter tried to make one: the colour
        // key's and the controller's.
        EXPECT_EQ(2u, capture.LinesWith(NO_ADAPTER).size());
        EXPECT_EQ(1u, capture.LinesWith(NO_CONTROLLER).size());
    }
    EXPECT_EQ(std::vector<std::string>(), Player().Calls());

    EXPECT_EQ(0, browser.New(0));
    EXPECT_EQ(0, browser.Table().play(browser.Element(0)));
    EXPECT_EQ(1, Player().CallCount("vornstbapi_setPlaybackEventCallback"));
    EXPECT_EQ(1, Player().CallCount("vornstbapi_play"));
    EXPECT_EQ(std::vector<std::string>(), browser.Audit().Violations());
}

TEST_F(AllocationFailure, WithoutAControllerTheElementStaysOnItsStubUntilOneCanBeMade)
{
    VirtualTime time;
    FaultBrowser browser(false);
    {
        FailingAllocations failing;
        StderrCapture capture;
        EXPECT_EQ(0, browser.Initialize());
        EXPECT_EQ(1u, capture.LinesWith(NO_CONTROLLER).size());
    }
    EXPECT_FALSE(Player().WasCalled("vornstbapi_setPlaybackEventCallback"));
    ASSERT_EQ(0, browser.New(0));
    {
        FailingAllocations failing(1);
        EXPECT_EQ(-1, browser.Table().play(browser.Element(0)));
        EXPECT_EQ(1, failing.Refused());
    }
    EXPECT_FALSE(Player().WasCalled("vornstbapi_play"));
    double duration = 0.0;
    EXPECT_EQ(0, browser.Table().get_duration(browser.Element(0), &duration));
    EXPECT_TRUE(std::isnan(duration));

    EXPECT_EQ(0, browser.Table().play(browser.Element(0)));
    EXPECT_EQ(1, Player().CallCount("vornstbapi_play"));
    EXPECT_EQ(std::vector<std::string>(), browser.Audit().Violations());
}

// The element that could not be made is not counted: destroying the one
// that could takes the controller with it.
TEST_F(AllocationFailure, AnElementThatCannotBeMadeIsNotCounted)
{
    VirtualTime time;
    FaultBrowser browser;
    {
        FailingAllocations failing(1);
        EXPECT_EQ(-1, browser.New(0));
        EXPECT_EQ(1, failing.Refused());
    }
    EXPECT_EQ(nullptr, browser.Element(0)->plugin_instance);
    EXPECT_EQ(std::vector<int>(), browser.Audit().EventsFor(browser.Element(0)));
    ASSERT_EQ(0, browser.New(1));
    StderrCapture capture;
    EXPECT_EQ(0, browser.Destroy(1));
    EXPECT_EQ(1u, capture.LinesWith(BANNER).size());
    EXPECT_EQ(std::vector<std::string>(), browser.Audit().Violations());
}

} // namespace
