// SPDX-License-Identifier: MIT
// The browser's thread changes the settings while the dispatch thread
// applies them: under ThreadSanitizer this shows any unguarded member;
// everywhere it shows that the player only ever receives whole settings.
#include <algorithm>

#include "PlaybackTest.h"

namespace {

// Three reports per round and one at the end stay below the adapter's
// queue of 100, so none is dropped however slow the dispatch thread is.
const int ROUNDS = 30;

bool AllIn(const CallList& calls, const CallList& allowed)
{
    return std::all_of(calls.begin(), calls.end(), [&allowed](const std::string& call) {
        return std::find(allowed.begin(), allowed.end(), call) != allowed.end();
    });
}

TEST_F(PlaybackTest, SettingsChangedDuringReactionsReachThePlayerWhole)
{
    Element owner;
    owner.proxy.Play();
    for (int round = 0; round < ROUNDS; ++round) {
        m_Player.ReportFromLibraryThread(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING,
            VORNSTBAPI_EVENT_NONE);
        m_Player.ReportFromLibraryThread(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
        m_Player.ReportFromLibraryThread(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_PLAYING,
            VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED);
        const bool odd = round % 2 != 0;
        OVB_Rect window = odd ? OVB_Rect { 1, 1, 101, 101 } : OVB_Rect { 2, 2, 102, 102 };
        OVB_Rect clip = window;
        owner.proxy.SetPlaybackWindow(window, clip);
        owner.proxy.SetVolume(odd ? 0.25 : 0.75);
        owner.proxy.SetPlaybackRate(odd ? 2.0 : 4.0);
        owner.proxy.SetPosition(round + 1.0);
        double seconds = 0.0;
        owner.proxy.GetDuration(seconds);
        owner.proxy.GetPosition(seconds);
        if (odd) {
            owner.proxy.Pause();
        } else {
            owner.proxy.Play();
        }
    }
    m_Player.ReportFromLibraryThread(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING,
        VORNSTBAPI_EVENT_END_OF_MEDIA);
    ASSERT_TRUE(WaitUntil([&owner] {
        const EventList events = owner.events.Events();
        return std::find(events.begin(), events.end(), ENDED) != events.end();
    }));

    EXPECT_TRUE(AllIn(m_Player.CallsTo("vornstbapi_setWindowRect"),
        { "vornstbapi_setWindowRect(0, 0, 0, 0)", "vornstbapi_setWindowRect(1, 1, 101, 101)",
            "vornstbapi_setWindowRect(2, 2, 102, 102)" }));
    EXPECT_TRUE(AllIn(m_Player.CallsTo("vornstbapi_setVolume"),
        { "vornstbapi_setVolume(100)", "vornstbapi_setVolume(25)", "vornstbapi_setVolume(75)" }));
    EXPECT_TRUE(AllIn(m_Player.CallsTo("vornstbapi_setSpeed"),
        { "vornstbapi_setSpeed(256)", "vornstbapi_setSpeed(512)", "vornstbapi_setSpeed(1024)" }));
    EXPECT_EQ(0, m_Player.DroppedReports());
}

} // namespace
