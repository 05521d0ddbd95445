// SPDX-License-Identifier: MIT
// The replay library's order of reports against the plug-in's calls: a
// change that leads up to an answer puts the player in its state at once
// but is reported with the answer, once the plug-in has asked; any other
// report is made as soon as it is due.
#include "vornreplay.h"
#include "vornstbapi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Heard {
    vornstbapi_playbackState next;
    bool afterStop;
};

std::mutex g_Mutex;
std::vector<Heard> g_Heard;
std::atomic<bool> g_StopAsked(false);

void Record(vornstbapi_playbackState, vornstbapi_playbackState next, vornstbapi_playbackEvent)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Heard.push_back(Heard { next, g_StopAsked.load() });
}

size_t HeardCount()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Heard.size();
}

// Until `done` holds, at most `limit`; whether it held.
template <typename Condition>
bool WaitFor(Condition done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

vornstbapi_playbackState State()
{
    vornstbapi_playbackState state = VORNSTBAPI_STATE_STOPPED;
    vornstbapi_getPlaybackState(&state);
    return state;
}

class ReplayLibraryTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        g_Heard.clear();
        g_StopAsked = false;
        vornreplay_set_event_counter(nullptr, nullptr);
        vornstbapi_setPlaybackEventCallback(Record);
    }
};

// Buffering to playing before the browser's call 1, in which the plug-in
// stops the player: the answer's "playing" to "deinitializing".
TEST_P(ReplayLibraryTest, ReportLeadingUpToAnAnswerComesWithItOnceThePluginAsked)
{
    const int withAnswer = GetParam();
    const VornReplayReport reports[] = {
        { VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE, 0, 0.0, 0, withAnswer },
        { VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_EVENT_EXTERNAL_ACTION, 1, 0.0, 0, 0 },
    };
    ASSERT_EQ(0, vornreplay_load(reports, 2));
    ASSERT_TRUE(WaitFor([] { return State() == VORNSTBAPI_STATE_PLAYING; }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(0, vornreplay_reports_left(0));
    if (withAnswer != 0) {
        // Nothing makes the report before the stop: a short look suffices.
        EXPECT_FALSE(WaitFor([] { return HeardCount() > 0; }, std::chrono::milliseconds(100)));
    } else {
        EXPECT_TRUE(WaitFor([] { return HeardCount() == 1; }, std::chrono::milliseconds(5000)));
    }
    vornreplay_call_begins(1);
    g_StopAsked = true;
    ASSERT_EQ(0, vornstbapi_stop());
    ASSERT_TRUE(WaitFor([] { return HeardCount() == 2; }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(VORNSTBAPI_STATE_PLAYING, g_Heard[0].next);
    EXPECT_EQ(withAnswer != 0, g_Heard[0].afterStop);
    EXPECT_EQ(VORNSTBAPI_STATE_DEINITIALIZING, g_Heard[1].next);
    EXPECT_TRUE(g_Heard[1].afterStop);
    EXPECT_EQ(0, vornreplay_unanswered());
}

INSTANTIATE_TEST_SUITE_P(Reports, ReplayLibraryTest, ::testing::Values(1, 0),
    [](const ::testing::TestParamInfo<int>& info) {
        return info.param != 0 ? "held_for_the_answer" : "made_when_due";
    });

} // namespace
