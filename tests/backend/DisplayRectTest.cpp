// SPDX-License-Identifier: MIT
// The display rectangle: fitted to the screen the element found when it
// was made, dropped when nothing would change, and sent to the element's
// controller otherwise.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "BackendTest.h"
#include "StderrCapture.h"
#include "TestElement.h"

namespace {

const char* const URL = "http://media/clip.mp4";
const char* const PROXY_WINDOW = "virtual bool PlaybackControllerProxy::SetPlaybackWindow(OVB_Rect&, OVB_Rect&)";
const char* const SET_DISPLAY_RECT = "int PluginInstance::SetDisplayRect(OVB_Rect, OVB_Rect, void*)";
const int SCREEN_1280_X_720 = 3;
const int NO_SCREEN_SIZE = 5;
const OVB_Rect FULL_SCREEN = { 0, 0, 1280, 720 };
const OVB_Rect ZERO = { 0, 0, 0, 0 };
const OVB_Rect INSIDE = { 100, 50, 640, 360 };

std::string Text(const OVB_Rect& first, const OVB_Rect& second)
{
    return std::to_string(first.x) + "/" + std::to_string(first.y) + "/" + std::to_string(first.width) + "/"
        + std::to_string(first.height) + " " + std::to_string(second.x) + "/" + std::to_string(second.y) + "/"
        + std::to_string(second.width) + "/" + std::to_string(second.height);
}

// An element on a screen of the given size code, whose calls of
// g_set_display_rect tell what reached its controller.
class DisplayRectTest : public BackendTest {
protected:
    void TearDown() override
    {
        m_Element.Destroy();
        BackendTest::TearDown();
    }

    void MakeElement(int screenCode)
    {
        Player().SetScreenSize(screenCode);
        ASSERT_EQ(0, m_Element.NewWithUrl(URL));
    }

    // The result, and the rectangles that reached the controller ("" when
    // the call was dropped).
    struct Sent {
        int result;
        std::string window;
    };

    Sent SetDisplayRect(const OVB_Rect& first, const OVB_Rect& second, void* context = nullptr)
    {
        StderrCapture capture;
        const int result = m_Table.set_display_rect(m_Element.Handle(), first, second, context);
        const std::vector<std::string> lines = capture.LinesWith(PROXY_WINDOW);
        if (lines.empty()) {
            EXPECT_TRUE(capture.LinesWith(SET_DISPLAY_RECT).empty());
            return { result, "" };
        }
        EXPECT_EQ(1u, lines.size());
        const std::string window = lines[0].substr(lines[0].find("): ") + 3, std::string::npos);
        const std::string sent = window.substr(0, window.size() - 1);
        EXPECT_EQ(
            std::vector<std::string>({ Line("[VERBOSE]", SET_DISPLAY_RECT, ": " + sent + " " + Address(context)) }),
            capture.LinesWith(SET_DISPLAY_RECT));
        return { result, sent };
    }

    TestElement m_Element { m_Table };
};

struct RectCase {
    const char* name;
    int screenCode;
    OVB_Rect first;
    OVB_Rect second;
    // What reaches the controller, "" for nothing.
    std::string sent;
};

void PrintTo(const RectCase& row, std::ostream* out)
{
    *out << row.name;
}

class RectTableTest : public DisplayRectTest, public ::testing::WithParamInterface<RectCase> {};

// The same call again always changes nothing and is dropped.
TEST_P(RectTableTest, SendsTheFittedRectanglesOnce)
{
    const RectCase& row = GetParam();
    MakeElement(row.screenCode);
    void* const context = reinterpret_cast<void*>(0x1234);
    const Sent first = SetDisplayRect(row.first, row.second, context);
    EXPECT_EQ(0, first.result);
    EXPECT_EQ(row.sent, first.window);
    const Sent repeat = SetDisplayRect(row.first, row.second, context);
    EXPECT_EQ(0, repeat.result);
    EXPECT_EQ("", repeat.window);
}

const std::string ONE_PIXEL = "0/0/1/1 0/0/1/1";
const std::string WHOLE_SCREEN = "0/0/1280/720 0/0/1280/720";
const std::string NOTHING = "";

INSTANTIATE_TEST_SUITE_P(Screen1280x720, RectTableTest,
    ::testing::Values(RectCase { "Inside", SCREEN_1280_X_720, INSIDE, FULL_SCREEN, "100/50/640/360 0/0/1280/720" },
        RectCase { "WiderThanTheScreen", SCREEN_1280_X_720, { 0, 0, 1920, 1080 }, FULL_SCREEN, WHOLE_SCREEN },
        RectCase { "SecondTallerThanTheScreen", SCREEN_1280_X_720, INSIDE, { 0, 0, 1280, 721 }, WHOLE_SCREEN },
        RectCase { "RightEdgeOff", SCREEN_1280_X_720, { 1000, 0, 400, 300 }, FULL_SCREEN, ONE_PIXEL },
        RectCase { "LeftEdgeBelowZero", SCREEN_1280_X_720, { -10, 0, 100, 100 }, FULL_SCREEN, ONE_PIXEL },
        RectCase { "TopEdgeBelowZero", SCREEN_1280_X_720, { 0, -1, 100, 100 }, FULL_SCREEN, ONE_PIXEL },
        RectCase { "BottomEdgeOff", SCREEN_1280_X_720, { 0, 700, 100, 21 }, FULL_SCREEN, ONE_PIXEL },
        RectCase { "SecondRightEdgeOff", SCREEN_1280_X_720, INSIDE, { 1, 0, 1280, 720 }, ONE_PIXEL },
        RectCase { "TouchesRightAndBottom", SCREEN_1280_X_720, FULL_SCREEN, FULL_SCREEN, WHOLE_SCREEN },
        RectCase { "BottomOnTheEdge", SCREEN_1280_X_720, { 0, 700, 100, 20 }, FULL_SCREEN,
            "0/700/100/20 0/0/1280/720" },
        RectCase { "EmptyInTheCorner", SCREEN_1280_X_720, { 1280, 720, 0, 0 }, FULL_SCREEN,
            "1280/720/0/0 0/0/1280/720" },
        RectCase { "NegativeSizeInside", SCREEN_1280_X_720, { 10, 10, -5, -5 }, FULL_SCREEN,
            "10/10/-5/-5 0/0/1280/720" },
        RectCase { "RightEdgePastIntMax", SCREEN_1280_X_720, { INT_MAX - 5, 0, 100, 100 }, FULL_SCREEN, ONE_PIXEL },
        RectCase { "BottomEdgeBelowIntMin", SCREEN_1280_X_720, { 0, INT_MIN, 100, -100 }, FULL_SCREEN, ONE_PIXEL },
        RectCase { "SecondRightEdgeBelowIntMin", SCREEN_1280_X_720, INSIDE, { INT_MIN + 5, 0, -100, 10 }, ONE_PIXEL },
        RectCase { "AllZero", SCREEN_1280_X_720, ZERO, ZERO, NOTHING }));

// Without a screen size every positive size is oversize and becomes all
// zeros, which equal the stored rectangles: nothing is sent.
INSTANTIATE_TEST_SUITE_P(NoScreenSize, RectTableTest,
    ::testing::Values(RectCase { "Inside", NO_SCREEN_SIZE, INSIDE, FULL_SCREEN, NOTHING },
        RectCase { "AllZero", NO_SCREEN_SIZE, ZERO, ZERO, NOTHING },
        RectCase { "LeftEdgeBelowZero", NO_SCREEN_SIZE, { -1, 0, 0, 0 }, ZERO, ONE_PIXEL },
        RectCase { "EmptyOffTheScreen", NO_SCREEN_SIZE, ZERO, { 5, 0, 0, 0 }, ONE_PIXEL },
        RectCase { "FarRight", NO_SCREEN_SIZE, { INT_MAX, 0, -1, 0 }, ZERO, ONE_PIXEL }));

// Both off-screen calls become the one-pixel rectangle, so the second one
// is a repeat, until the browser gives a rectangle on the screen.
TEST_F(DisplayRectTest, RectanglesOffTheScreenAreSentOnceAsOnePixel)
{
    MakeElement(SCREEN_1280_X_720);
    EXPECT_EQ(ONE_PIXEL, SetDisplayRect({ 1000, 0, 400, 300 }, FULL_SCREEN).window);
    EXPECT_EQ(NOTHING, SetDisplayRect({ -10, 0, 100, 100 }, FULL_SCREEN).window);
    EXPECT_EQ("100/50/640/360 0/0/1280/720", SetDisplayRect(INSIDE, FULL_SCREEN).window);
    EXPECT_EQ(NOTHING, SetDisplayRect(INSIDE, FULL_SCREEN).window);
}

// Every Play resets the stored rectangles: all zeros are dropped, the
// rectangles from before Play are sent again.
TEST_F(DisplayRectTest, PlayForgetsTheRectanglesSent)
{
    MakeElement(SCREEN_1280_X_720);
    const std::string inside = Text(INSIDE, FULL_SCREEN);
    EXPECT_EQ(inside, SetDisplayRect(INSIDE, FULL_SCREEN).window);
    for (int play = 1; play <= 2; ++play) {
        SCOPED_TRACE("after play " + std::to_string(play));
        ASSERT_EQ(0, m_Table.play(m_Element.Handle()));
        EXPECT_EQ(NOTHING, SetDisplayRect(ZERO, ZERO).window);
        EXPECT_EQ(inside, SetDisplayRect(INSIDE, FULL_SCREEN).window);
    }
}

// While the player initializes the controller refuses the window; the
// rectangles are stored all the same, so the same ones again are a repeat.
TEST_F(DisplayRectTest, RefusedWindowIsStoredAllTheSame)
{
    MakeElement(SCREEN_1280_X_720);
    ASSERT_EQ(0, m_Table.play(m_Element.Handle()));
    Player().SetState(VORNSTBAPI_STATE_INITIALIZING);
    const Sent refused = SetDisplayRect(INSIDE, FULL_SCREEN);
    EXPECT_EQ(-1, refused.result);
    EXPECT_EQ(Text(INSIDE, FULL_SCREEN), refused.window);
    const Sent repeat = SetDisplayRect(INSIDE, FULL_SCREEN);
    EXPECT_EQ(0, repeat.result);
    EXPECT_EQ(NOTHING, repeat.window);
    EXPECT_EQ(-1, SetDisplayRect(FULL_SCREEN, FULL_SCREEN).result);
    Player().SetState(VORNSTBAPI_STATE_PLAYING);
}

} // namespace
