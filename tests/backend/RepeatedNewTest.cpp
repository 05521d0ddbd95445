// SPDX-License-Identifier: MIT
// g_new for a handle that already holds an instance: the browser made the
// element twice. The second instance would replace the first in the
// handle and leave it alive, so the count of instances would never return
// to 0 and the playback controller would never be destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BackendTest.h"
#include "RecordingBrowser.h"
#include "StderrCapture.h"
#include "TestElement.h"

namespace {

const char* const NEW = "int g_new(OVB_t*, int, char**, char**, int)";
const char* const BANNER_TITLE = "************** PlaybackController::Destroy() **********************\n";

class RepeatedNewTest : public BackendTest {};

// Refused after its argument lines, before any instance is made: no second
// "video resize", and the first instance keeps the handle and its URL.
TEST_F(RepeatedNewTest, IsRefusedAndTheFirstInstanceStaysUsable)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/first.mp4"));
    void* const first = element.Handle()->plugin_instance;
    {
        StderrCapture capture;
        EXPECT_EQ(-1, element.NewWithUrl("http://media/second.mp4"));
        const std::vector<std::string> lines = capture.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(Line("[DEBUG]", NEW, ": \t'url' 'http://media/second.mp4'"), lines[2]);
        EXPECT_EQ(Line("[ERROR]", NEW, ": plugin_instance != NULL"), lines.back());
        EXPECT_EQ(std::vector<std::string>({ lines.back() }), capture.LinesWith("[ERROR]"));
        EXPECT_TRUE(capture.LinesWith("PluginInstance::PluginInstance").empty());
    }
    EXPECT_EQ(first, element.Handle()->plugin_instance);
    EXPECT_EQ(std::vector<int>({ OVB_EVENT_VIDEO_RESIZE }), RecordingBrowser::TypesFor(element.Handle()));

    EXPECT_EQ(0, m_Table.play(element.Handle()));
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_play(\"http://media/first.mp4\")" }),
        Player().CallsTo("vornstbapi_play"));
    StderrCapture capture;
    EXPECT_EQ(0, element.Destroy());
    EXPECT_EQ(1u, capture.LinesWith(BANNER_TITLE).size());
    EXPECT_EQ(nullptr, Player().Callback());
}

} // namespace
