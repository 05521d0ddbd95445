// SPDX-License-Identifier: MIT
// A report of the media played before that the dispatch thread delivers
// while the next start is under way: it is about the media before, and
// neither starts nor ends the new playback.
#include "DispatchControl.h"
#include "PlaybackTest.h"
#include "QueuedReportHook.h"

namespace {

struct LateReport {
    const char* name;
    int previous;
    int next;
    int event;
};

void PrintTo(const LateReport& report, std::ostream* out)
{
    *out << report.name;
}

// The dispatch thread in lock-step: it delivers only in DispatchControl's
// Drain, so a report can stay queued until the moment a test chooses.
class LateReportTest : public PlaybackTest, public ::testing::WithParamInterface<LateReport> {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        DispatchControl::Install(m_Time);
    }

    // Lock-step ends first: the controller's destruction stops the
    // dispatch thread, which must not wait for a turn meanwhile.
    void TearDown() override
    {
        QueuedReportHook::Clear();
        DispatchControl::Uninstall();
        PlaybackTest::TearDown();
    }

    // Initializing, buffering, playing, each reported through the adapter's
    // queue and delivered by the dispatch thread.
    void DeliverStart()
    {
        Queue(VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_INITIALIZING);
        Queue(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
        Queue(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
        DispatchControl::Drain();
    }

    void Queue(int previous, int next)
    {
        m_Player.SetState(next);
        ASSERT_TRUE(m_Player.Report(previous, next, VORNSTBAPI_EVENT_NONE));
    }
};

// The player is handed from one element to the next as the proxies do it:
// the first element's handler goes, the player stops, the second's handler
// comes and it plays. A report that the player made about the first
// element's media is still queued, and the dispatch thread delivers it
// just as the new start asks for the newest queued report.
TEST_P(LateReportTest, OfThePreviousMediaNeitherStartsNorEndsTheNext)
{
    const LateReport& late = GetParam();
    PlaybackController& controller = ControllerWithRecorder();
    controller.SetPlaybackUrl("http://media/a.mp4");
    ASSERT_TRUE(controller.Play());
    DeliverStart();
    ASSERT_EQ((EventList { RESIZE, DURATION, SEEKED }), m_Events.Events());

    ASSERT_TRUE(m_Player.Report(late.previous, late.next, late.event));
    controller.RegisterPlaybackEventHandler(nullptr, nullptr);
    ASSERT_TRUE(controller.Stop());
    EventRecorder second;
    controller.RegisterPlaybackEventHandler(EventRecorder::Handler, &second);
    controller.SetPlaybackUrl("http://media/b.mp4");
    QueuedReportHook::Once([] { DispatchControl::Drain(); });
    ASSERT_TRUE(controller.Play());
    ASSERT_TRUE(QueuedReportHook::Ran()) << "the start never asked for the newest queued report";
    EXPECT_EQ(EventList {}, second.Events()) << "before the second element's media reported anything";

    m_Player.ClearCalls();
    DeliverStart();
    EXPECT_EQ((EventList { RESIZE, DURATION, SEEKED }), second.Events());
    EXPECT_TRUE(m_Player.WasCalled("vornstbapi_canPause")) << "whether the second element's media is live";
    EXPECT_EQ(3u, m_Events.Events().size());
}

INSTANTIATE_TEST_SUITE_P(Reactions, LateReportTest,
    ::testing::Values(
        LateReport { "a resume", VORNSTBAPI_STATE_PAUSED, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE },
        LateReport { "the end of a stall", VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING,
            VORNSTBAPI_EVENT_NONE },
        LateReport { "the end of the media", VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING,
            VORNSTBAPI_EVENT_END_OF_MEDIA }));

} // namespace
