// SPDX-License-Identifier: MIT
// An event delivery that is still inside the browser's notify_event on the
// dispatch thread when the browser, on its own thread, destroys the element
// that owns the player or starts another one. Neither call may return
// before the held delivery has come back: the plug-in must not let the
// browser free or hand over an element that it is still telling about an
// event. Afterwards no event may reach the old owner.
//
// The browser's call is made while the delivery is held; a helper thread
// lets the delivery go once the browser's thread waits for a lock (it must
// wait for the plug-in's handler lock) or once the call has returned
// without waiting. No time-out decides anything: the limit only guards
// against a hang.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "FakePlayer.h"
#include "HeldBrowser.h"
#include "LockWatch.h"
#include "PlayerScript.h"
#include "VirtualTime.h"
#include "ovb_backend.h"

namespace {

const std::chrono::milliseconds HANG_GUARD(10000);

struct HeldCall {
    int m_Result;
    bool m_DeliveryReturnedFirst;
    bool m_HangGuardPassed;
};

class DeliveryInFlightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Player.Reset();
        PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
        m_Browser = HeldBrowser::Record();
        ASSERT_EQ(0, VideoInitialize(&m_Browser, &m_Table));
        ASSERT_EQ(0, New(m_Owner, "http://box.local/owner.mp4"));
        ASSERT_EQ(0, New(m_Other, "http://box.local/other.mp4"));
        ASSERT_EQ(0, m_Table.play(&m_Owner));
    }

    void TearDown() override
    {
        HeldBrowser::Release();
        for (OVB_t* element : { &m_Owner, &m_Other }) {
            if (element->plugin_instance != nullptr) {
                m_Table.destroy(element);
            }
        }
        VideoShutdown();
        m_Player.Reset();
    }

    int New(OVB_t& element, std::string url)
    {
        char name[] = "url";
        char* argn[] = { name };
        char* argv[] = { &url[0] };
        return m_Table.new_instance(&element, 1, argn, argv, 0);
    }

    // The player reports that it plays: the owner's "video resize" of the
    // start stays in notify_event on the dispatch thread. The library's
    // thread is idle again before this returns.
    void HoldDeliveryToOwner()
    {
        HeldBrowser::Arm(&m_Owner);
        m_Player.MoveTo(VORNSTBAPI_STATE_PLAYING);
        ASSERT_TRUE(HeldBrowser::WaitUntilHeld(HANG_GUARD));
        m_Player.WaitForLibraryThread();
    }

    HeldCall CallWhileHeld(const std::function<int()>& call)
    {
        std::atomic<bool> returned(false);
        bool guardPassed = true;
        LockWatch::Watch(pthread_self());
        std::thread releaser([&returned, &guardPassed] {
            guardPassed = LockWatch::WaitUntilBlockedOr([&returned] { return returned.load(); }, HANG_GUARD);
            HeldBrowser::Release();
        });
        const int result = call();
        LockWatch::Stop();
        const bool deliveryReturned = HeldBrowser::HeldDeliveryReturned();
        returned = true;
        LockWatch::Poke();
        releaser.join();
        return HeldCall { result, deliveryReturned, guardPassed };
    }

    // The player pauses and plays again, which makes the controller raise
    // the events of a start once more.
    void ReportRestart()
    {
        m_Player.MoveTo(VORNSTBAPI_STATE_PAUSED);
        m_Player.MoveTo(VORNSTBAPI_STATE_PLAYING);
        m_Player.WaitForLibraryThread();
    }

    // Destroying the last element ends the dispatch thread once it has
    // delivered everything queued.
    void DestroyAllAndDrain()
    {
        for (OVB_t* element : { &m_Owner, &m_Other }) {
            if (element->plugin_instance != nullptr) {
                ASSERT_EQ(0, m_Table.destroy(element));
            }
        }
    }

    int EventsToAfter(const OVB_t& element, int step)
    {
        int count = 0;
        for (const HeardEvent& event : HeldBrowser::Events()) {
            count += event.m_Element == &element && event.m_Step >= step ? 1 : 0;
        }
        return count;
    }

    VirtualTime m_Time;
    FakePlayer& m_Player = FakePlayer::Get();
    BrowserVideoFuncs m_Browser;
    VideoBackendFuncs m_Table;
    OVB_t m_Owner = { nullptr };
    OVB_t m_Other = { nullptr };
};

TEST_F(DeliveryInFlightTest, DestroyOfTheOwnerWaitsForTheDeliveryToReturn)
{
    HoldDeliveryToOwner();

    const HeldCall destroy = CallWhileHeld([this] { return m_Table.destroy(&m_Owner); });

    ASSERT_TRUE(destroy.m_HangGuardPassed);
    EXPECT_EQ(0, destroy.m_Result);
    EXPECT_TRUE(destroy.m_DeliveryReturnedFirst)
        << "g_destroy returned while the plug-in was still inside notify_event for the destroyed element";
    const int afterwards = HeldBrowser::MarkStep();
    ReportRestart();
    DestroyAllAndDrain();
    EXPECT_EQ(0, EventsToAfter(m_Owner, afterwards));
}

TEST_F(DeliveryInFlightTest, StartOfAnotherElementWaitsForTheDeliveryToReturn)
{
    HoldDeliveryToOwner();

    const HeldCall play = CallWhileHeld([this] { return m_Table.play(&m_Other); });

    ASSERT_TRUE(play.m_HangGuardPassed);
    EXPECT_EQ(0, play.m_Result);
    EXPECT_TRUE(play.m_DeliveryReturnedFirst)
        << "g_play of another element returned while the plug-in was still inside notify_event for the old owner";
    const int afterwards = HeldBrowser::MarkStep();
    ReportRestart();
    EXPECT_TRUE(HeldBrowser::WaitForEventSince(&m_Other, afterwards, HANG_GUARD))
        << "the new owner heard nothing of the player";
    DestroyAllAndDrain();
    EXPECT_EQ(0, EventsToAfter(m_Owner, afterwards));
}

} // namespace
