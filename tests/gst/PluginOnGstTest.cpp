// SPDX-License-Identifier: MIT
// The plug-in over the GStreamer player, as the browser drives it: many
// playbacks in a row must not leave threads or memory behind, and the
// browser's calls must go on answering while the player's reports flow
// back through the plug-in's dispatch thread.
#include "GstLibrary.h"
#include "PluginHost.h"
#include "ProcessFigures.h"
#include "TestElement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

const std::string CLIP = std::string("file://") + VORNGST_MEDIA + "/clip.webm";

// Both sanitizers keep memory of their own for what the program frees
// (quarantine, shadow and history), so resident memory says nothing there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool UNDER_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
const bool UNDER_SANITIZER = true;
#else
const bool UNDER_SANITIZER = false;
#endif
#else
const bool UNDER_SANITIZER = false;
#endif

int ThreadCount()
{
    return ProcessFigures::Entries("/proc/self/task");
}

class PluginOnGstTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Host.Initialized());
    }

    // Plays the element until its start events are in, as "playing".
    void StartPlaying(TestElement& element)
    {
        ASSERT_EQ(0, element.NewWithUrl(CLIP));
        ASSERT_EQ(0, m_Host.Table().play(element.Handle()));
        ASSERT_TRUE(PluginHost::WaitForEvent(element.Handle(), OVB_EVENT_SEEK_COMPLETE));
    }

    PluginHost m_Host;
};

// The first cycles warm GStreamer up (its registry, type finders, thread
// pools); from then on a cycle must leave nothing behind.
TEST_F(PluginOnGstTest, FiftyPlaybacksLeaveNoThreadsOrMemoryBehind)
{
    const int WARM_UP = 5;
    const int CYCLES = 50;
    const long MEMORY_BOUND_KB = 8 * 1024;
    int threads = 0;
    long memory = 0;
    for (int cycle = 0; cycle < CYCLES; ++cycle) {
        TestElement element(m_Host.Table());
        ASSERT_NO_FATAL_FAILURE(StartPlaying(element)) << "cycle " << cycle;
        ASSERT_EQ(0, element.Destroy());
        ASSERT_TRUE(GstLibrary::Instance().WaitForState(VORNSTBAPI_STATE_STOPPED));
        if (cycle + 1 == WARM_UP) {
            threads = ThreadCount();
            memory = ProcessFigures::ResidentKilobytes();
        }
    }
    EXPECT_LE(ThreadCount(), threads);
    if (UNDER_SANITIZER) {
        std::printf("resident memory not compared: the sanitizer keeps memory of its own for freed memory\n");
        return;
    }
    EXPECT_LE(ProcessFigures::ResidentKilobytes() - memory, MEMORY_BOUND_KB)
        << "resident memory went from " << memory << " kB to " << ProcessFigures::ResidentKilobytes() << " kB";
}

// Each call of the browser's must return within the plug-in's own limit
// for a transition (3 s), while seeks keep the reports coming.
TEST_F(PluginOnGstTest, BrowserCallsAnswerWhileReportsFlow)
{
    const auto LIMIT = std::chrono::milliseconds(3500);
    const VideoBackendFuncs& table = m_Host.Table();
    TestElement element(table);
    ASSERT_NO_FATAL_FAILURE(StartPlaying(element));
    OVB_t* handle = element.Handle();
    auto slowest = std::chrono::steady_clock::duration::zero();
    auto timed = [&](auto call) {
        auto start = std::chrono::steady_clock::now();
        int result = call();
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        return result;
    };
    const OVB_Rect rects[] = { { 0, 0, 1280, 720 }, { 100, 50, 640, 360 } };
    for (int seek = 0; seek < 10; ++seek) {
        int completes = PluginHost::CountEvents(handle, OVB_EVENT_SEEK_COMPLETE);
        ASSERT_EQ(0, timed([&] { return table.set_position(handle, 1 + seek % 5); }));
        for (int poll = 0;
             !PluginHost::WaitForEvent(handle, OVB_EVENT_SEEK_COMPLETE, completes + 1, std::chrono::milliseconds(1));
             ++poll) {
            ASSERT_LT(poll, 5000) << "seek " << seek << " never completed";
            double seconds = 0.0;
            EXPECT_EQ(0, timed([&] { return table.get_position(handle, &seconds); }));
            EXPECT_EQ(0, timed([&] { return table.get_duration(handle, &seconds); }));
            EXPECT_EQ(0, timed([&] { return table.set_volume(handle, poll % 2 ? 0.5 : 0.9); }));
            const OVB_Rect& rect = rects[poll % 2];
            EXPECT_EQ(0, timed([&] { return table.set_display_rect(handle, rect, rect, nullptr); }));
        }
        EXPECT_EQ(0, timed([&] { return table.pause(handle); }));
        EXPECT_EQ(0, timed([&] { return table.play(handle); }));
    }
    EXPECT_LT(slowest, LIMIT);
    EXPECT_EQ(0, PluginHost::CountEvents(handle, OVB_EVENT_PLAYBACK_END));
}

} // namespace
