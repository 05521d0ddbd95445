// SPDX-License-Identifier: MIT
// The picture, as people would look at it: under a virtual X server of
// 1280 x 720 the plug-in plays a bright green clip over the GStreamer
// player, and a screenshot must show green inside the element's display
// rectangle and black everywhere else; after a new rectangle, the same at
// the new place. One screenshot is kept as an artefact.
#include "GstLibrary.h"
#include "PluginHost.h"
#include "TestElement.h"
#include "VirtualScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

const std::string CLIP = std::string("file://") + VORNGST_MEDIA + "/green.webm";
// Scaling blurs the picture's edge over a pixel or two.
const int EDGE = 3;

bool IsGreen(const Pixel& pixel)
{
    return pixel.green > 200 && pixel.red < 60 && pixel.blue < 60;
}

bool IsBlack(const Pixel& pixel)
{
    return pixel.red < 20 && pixel.green < 20 && pixel.blue < 20;
}

bool Near(int value, int edge)
{
    return value > edge - EDGE && value < edge + EDGE;
}

// Pixels that are not what they should be: green inside, black outside,
// the few along the rectangle's edge left out. The first of them is named.
int WrongPixels(const Screenshot& shot, const OVB_Rect& rect, std::string* first = nullptr)
{
    int wrong = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (Near(x, rect.x) || Near(x, rect.x + rect.width) || Near(y, rect.y) || Near(y, rect.y + rect.height))
                continue;
            bool inside = x > rect.x && x < rect.x + rect.width && y > rect.y && y < rect.y + rect.height;
            const Pixel& pixel = shot.At(x, y);
            if (inside ? IsGreen(pixel) : IsBlack(pixel))
                continue;
            if (wrong++ == 0 && first != nullptr)
                *first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(pixel.red) + "/"
                    + std::to_string(pixel.green) + "/" + std::to_string(pixel.blue);
        }
    }
    return wrong;
}

std::string Verdict(const Screenshot& shot, const OVB_Rect& rect)
{
    std::string first;
    int wrong = WrongPixels(shot, rect, &first);
    return std::to_string(wrong) + " wrong pixels" + (wrong > 0 ? ", the first " + first : "");
}

// Waits for the picture to settle at the rectangle (the sink draws on
// its own thread); the last screenshot is returned either way, and how
// long it was waited for is said when it never settled.
Screenshot PictureAt(const VirtualScreen& screen, const OVB_Rect& rect)
{
    const std::chrono::seconds wait(20);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    Screenshot shot = screen.Take();
    int screenshots = 1;
    while (WrongPixels(shot, rect) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::printf("the picture did not settle at %d/%d/%d/%d: %d screenshots in %lld s\n", rect.x, rect.y,
                rect.width, rect.height, screenshots, static_cast<long long>(wait.count()));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shot = screen.Take();
        ++screenshots;
    }
    return shot;
}

VirtualScreen g_screen;
bool g_screenStarted = false;

// The plug-in over the player, its one element playing the clip.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_screenStarted) << "Xvfb did not start";
        ASSERT_TRUE(m_Host.Initialized());
    }

    // Plays the clip in the rectangle until its start events are in.
    void PlayAt(const OVB_Rect& rect)
    {
        ASSERT_EQ(0, m_Element.NewWithUrl(CLIP));
        ASSERT_EQ(0, m_Host.Table().set_display_rect(m_Element.Handle(), rect, rect, nullptr));
        ASSERT_EQ(0, m_Host.Table().play(m_Element.Handle()));
        ASSERT_TRUE(PluginHost::WaitForEvent(m_Element.Handle(), OVB_EVENT_SEEK_COMPLETE));
    }

    PluginHost m_Host;
    TestElement m_Element { m_Host.Table() };
};

TEST_F(PictureTest, VideoShowsInsideItsRectangleOnlyAndFollowsIt)
{
    const OVB_Rect first = { 100, 50, 640, 360 };
    ASSERT_NO_FATAL_FAILURE(PlayAt(first));

    Screenshot shot = PictureAt(g_screen, first);
    ASSERT_EQ(1280, shot.width);
    ASSERT_EQ(720, shot.height);
    mkdir(VB_ARTIFACTS, 0755);
    std::string saved = shot.Save(std::string(VB_ARTIFACTS) + "/vorngst-picture");
    EXPECT_EQ(0, WrongPixels(shot, first)) << Verdict(shot, first) << "; see " << saved;
    EXPECT_TRUE(IsGreen(shot.At(420, 230)));
    EXPECT_TRUE(IsBlack(shot.At(1000, 600)));

    const OVB_Rect second = { 700, 400, 320, 180 };
    ASSERT_EQ(0, m_Host.Table().set_display_rect(m_Element.Handle(), second, second, nullptr));
    shot = PictureAt(g_screen, second);
    EXPECT_EQ(0, WrongPixels(shot, second))
        << Verdict(shot, second) << "; see " << shot.Save(std::string(VB_ARTIFACTS) + "/vorngst-moved");
    EXPECT_TRUE(IsBlack(shot.At(420, 230)));
    EXPECT_TRUE(IsGreen(shot.At(860, 490)));
    std::printf("screenshot: %s\n", saved.c_str());
}

// A paused picture whose rectangle grows is drawn again at the new size,
// not left at the old one in a corner of the new rectangle.
TEST_F(PictureTest, PausedPictureIsRedrawnAtAGrowingRectangle)
{
    const OVB_Rect small = { 100, 50, 320, 180 };
    ASSERT_NO_FATAL_FAILURE(PlayAt(small));
    Screenshot shot = PictureAt(g_screen, small);
    ASSERT_EQ(0, WrongPixels(shot, small))
        << Verdict(shot, small) << "; see " << shot.Save(std::string(VB_ARTIFACTS) + "/vorngst-paused-small");
    ASSERT_EQ(0, m_Host.Table().pause(m_Element.Handle()));
    ASSERT_TRUE(GstLibrary::Instance().WaitForState(VORNSTBAPI_STATE_PAUSED));

    // Grown by a drag of the element's corner: one rectangle after another.
    OVB_Rect large = small;
    for (int step = 1; step <= 8; ++step) {
        large.width = small.width + step * 80;
        large.height = small.height + step * 45;
        ASSERT_EQ(0, m_Host.Table().set_display_rect(m_Element.Handle(), large, large, nullptr));
    }
    shot = PictureAt(g_screen, large);
    EXPECT_EQ(0, WrongPixels(shot, large))
        << Verdict(shot, large) << "; see " << shot.Save(std::string(VB_ARTIFACTS) + "/vorngst-paused-grown");
    EXPECT_EQ(VORNSTBAPI_STATE_PAUSED, GstLibrary::Instance().State());
}

} // namespace

// The server must be up, and $DISPLAY set, before the player library is
// first called: it opens its window then.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    g_screenStarted = g_screen.Start(VB_XVFB);
    return RUN_ALL_TESTS();
}
