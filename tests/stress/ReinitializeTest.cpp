// SPDX-License-Identifier: MIT
// A second VideoInitialize while an element plays and the adapter's
// dispatch thread delivers its events. The interface lets the browser call
// it again, and it copies the browser's record again; the dispatch thread
// reads that record's notify function for every event it delivers. Run
// under ThreadSanitizer (as CI does), the copy must not race with those
// reads; under any build, every event must still reach the owner.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BrowserDriver.h"
#include "EventAudit.h"
#include "FakePlayer.h"
#include "PlayerScript.h"
#include "VirtualTime.h"

namespace {

const int ROUNDS = 200;
const int EVENTS_PER_ROUND = 4;

// Returns as soon as the audit has counted the events; false if they do
// not come within a few seconds of real time.
bool WaitForDispatchedEvents(const EventAudit& audit, long long count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (audit.EventsOffBrowserThread() < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

BrowserCommand On(BrowserCommand::Operation operation)
{
    return BrowserCommand { operation, 0, 0.0, {}, {} };
}

TEST(Reinitialize, WhileTheDispatchThreadDeliversEventsKeepsThemFlowing)
{
    VirtualTime time;
    FakePlayer& player = FakePlayer::Get();
    player.Reset();
    PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
    EventAudit audit;
    BrowserDriver driver(audit, 1);
    driver.Perform(On(BrowserCommand::NEW));
    driver.Perform(On(BrowserCommand::PLAY));

    // Each start raises three events and each end one, on the dispatch
    // thread, while the browser's thread initializes again.
    for (int round = 1; round <= ROUNDS; ++round) {
        player.Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
        player.Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_EVENT_END_OF_MEDIA);
        driver.Perform(On(BrowserCommand::INITIALIZE));
        ASSERT_TRUE(WaitForDispatchedEvents(audit, EVENTS_PER_ROUND * round)) << "round " << round;
    }
    driver.Finish();

    EXPECT_EQ(std::vector<std::string>(), driver.Failures());
    EXPECT_EQ(std::vector<std::string>(), audit.Violations());
    EXPECT_EQ(EVENTS_PER_ROUND * ROUNDS, audit.EventsOffBrowserThread());
}

} // namespace
