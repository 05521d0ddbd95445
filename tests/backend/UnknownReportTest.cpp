// SPDX-License-Identifier: MIT
// Player reports whose new state, previous state or event lie outside the
// player library's tables, negative values and the int limits included, as
// a faulty or newer library might send them. Each is named "unknown" in
// the controller's line and changes nothing: no browser event, no player
// call, except the length read that the event "media description changed"
// asks for whatever the states are.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "BackendTest.h"
#include "RecordingBrowser.h"
#include "StderrCapture.h"
#include "TestElement.h"

namespace {

const char* const REACTION = "void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
                             "vornstbapi_playbackState, vornstbapi_playbackEvent)";

struct ReportCase {
    const char* name;
    int previous;
    int next;
    int event;
    std::string names;
    std::vector<std::string> playerCalls;
};

void PrintTo(const ReportCase& row, std::ostream* out)
{
    *out << row.name;
}

class UnknownReportTest : public BackendTest, public ::testing::WithParamInterface<ReportCase> {};

// The element owns the player, which plays. The report is followed by an
// end of media, whose "playback end" shows that the report before it has
// been handled; a report taken for a first "playing" would have raised the
// start events before it.
TEST_P(UnknownReportTest, IsNamedUnknownAndChangesNothing)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    ASSERT_EQ(0, m_Table.play(element.Handle()));
    Player().ClearCalls();
    RecordingBrowser::Clear();

    StderrCapture capture;
    ASSERT_TRUE(Player().Report(GetParam().previous, GetParam().next, GetParam().event));
    ASSERT_TRUE(
        Player().Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_EVENT_END_OF_MEDIA));
    ASSERT_TRUE(RecordingBrowser::WaitForEvents(element.Handle(), 1));

    EXPECT_EQ(std::vector<std::string>({ Line("[VERBOSE]", REACTION, ": " + GetParam().names) }),
        capture.LinesWith(Line("[VERBOSE]", REACTION, ": " + GetParam().names)));
    EXPECT_EQ(std::vector<int>({ OVB_EVENT_PLAYBACK_END }), RecordingBrowser::TypesFor(element.Handle()));
    EXPECT_EQ(GetParam().playerCalls, Player().CallsExceptStateReads());
}

INSTANTIATE_TEST_SUITE_P(Reports, UnknownReportTest,
    ::testing::Values(ReportCase { "AllZero", 0, 0, 0, "'unknown' 'unknown' 'unknown'", {} },
        ReportCase { "AllMinusOne", -1, -1, -1, "'unknown' 'unknown' 'unknown'", {} },
        ReportCase { "JustBeyondTheTables", 9, 9, 12, "'unknown' 'unknown' 'unknown'", {} },
        ReportCase { "IntLimits", INT_MIN, INT_MAX, INT_MIN, "'unknown' 'unknown' 'unknown'", {} },
        ReportCase { "UnknownNextAfterInitializing", VORNSTBAPI_STATE_INITIALIZING, 100, VORNSTBAPI_EVENT_NONE,
            "'initializing' 'unknown' 'no event'", {} },
        ReportCase { "UnknownStatesWithNewLength", -5, 16, VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED,
            "'unknown' 'unknown' 'media description changed'", { "vornstbapi_getLengthInSeconds()" } },
        ReportCase { "NegativeStatesLargeEvent", -3, -4, 1000, "'unknown' 'unknown' 'unknown'", {} }),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

} // namespace
