// SPDX-License-Identifier: MIT
// g_set_display_rect with whatever rectangles the browser might pass, on
// every screen size the player may report. The input gives the screen-size
// code, the video-mode code, then a sequence of steps: a pair of
// rectangles (now and then with the player refusing the window) or a
// g_play, which makes the element forget the window it sent.
//
// The windows that reach the player and the results must be the ones an
// independent model of the fitting gives: a rectangle wider or taller
// than the screen makes both full screen, one with an edge off the screen
// makes both the one-pixel rectangle at the top left corner, and a pair
// equal to the last one sent is not sent again. On a screen of known size
// every window sent lies on it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CommandDecoder.h"
#include "EventAudit.h"
#include "FakePlayer.h"
#include "FuzzEnvironment.h"
#include "ovb_backend.h"

namespace {

struct Screen {
    int m_Width;
    int m_Height;
};

const Screen NO_SCREEN = { 0, 0 };
const Screen SCREEN_SIZES[] = { { 720, 480 }, { 720, 576 }, { 1280, 720 }, { 1920, 1080 } };
// Video modes 0-1, 2-3, 4-5 and 6-11 give the sizes of screen codes 1 to 4.
const int VIDEO_MODE_GROUPS[] = { 0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3 };
const OVB_Rect ZERO = { 0, 0, 0, 0 };
const OVB_Rect ONE_PIXEL = { 0, 0, 1, 1 };
const int SCREEN_CODES = 6;
const int VIDEO_MODES = 14;
const int MOST_STEPS = 64;

Screen ScreenOf(int code, int mode)
{
    if (code >= 1 && code <= 4) {
        return SCREEN_SIZES[code - 1];
    }
    if (code == 0 && mode >= 0 && mode < 12) {
        return SCREEN_SIZES[VIDEO_MODE_GROUPS[mode]];
    }
    return NO_SCREEN;
}

bool Outside(long long low, long long high, int limit)
{
    return low < 0 || low > limit || high < 0 || high > limit;
}

bool OffScreen(const OVB_Rect& rect, const Screen& screen)
{
    return Outside(rect.x, static_cast<long long>(rect.x) + rect.width, screen.m_Width)
        || Outside(rect.y, static_cast<long long>(rect.y) + rect.height, screen.m_Height);
}

bool Same(const OVB_Rect& a, const OVB_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void Fit(OVB_Rect& first, OVB_Rect& second, const Screen& screen)
{
    if (first.width > screen.m_Width || second.width > screen.m_Width || first.height > screen.m_Height
        || second.height > screen.m_Height) {
        first = second = OVB_Rect { 0, 0, screen.m_Width, screen.m_Height };
    }
    if (OffScreen(first, screen) || OffScreen(second, screen)) {
        first = second = ONE_PIXEL;
    }
}

std::string WindowCall(const OVB_Rect& rect)
{
    return "vornstbapi_setWindowRect(" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", "
        + std::to_string(rect.width) + ", " + std::to_string(rect.height) + ")";
}

std::string Listed(const std::vector<std::string>& calls)
{
    std::string text = "[";
    for (const std::string& call : calls) {
        text += (text.size() > 1 ? ", " : "") + call;
    }
    return text + "]";
}

// The model of what the element sends, step by step.
class WindowModel {
public:
    explicit WindowModel(const Screen& screen)
        : m_Screen(screen)
        , m_First(ZERO)
        , m_Second(ZERO)
    {
    }

    void Played()
    {
        m_First = m_Second = ZERO;
    }

    // The result of the call, and the window the player gets (if any).
    int Set(OVB_Rect first, OVB_Rect second, bool refused, std::vector<std::string>& sent)
    {
        Fit(first, second, m_Screen);
        if (Same(first, m_First) && Same(second, m_Second)) {
            return 0;
        }
        m_First = first;
        m_Second = second;
        sent.push_back(WindowCall(first));
        FuzzEnvironment::Expect(m_Screen.m_Width == 0 || !OffScreen(first, m_Screen),
            "the model sent a window off the screen: " + sent.back());
        return refused ? -1 : 0;
    }

private:
    const Screen m_Screen;
    OVB_Rect m_First;
    OVB_Rect m_Second;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::StartInput();
    FakePlayer& player = FakePlayer::Get();
    VideoBackendFuncs& table = FuzzEnvironment::Backend();
    CommandDecoder bytes(data, size);
    const int code = bytes.Byte() % SCREEN_CODES;
    const int mode = bytes.Byte() % VIDEO_MODES;
    player.SetScreenSize(code);
    player.SetVideoMode(mode);
    WindowModel model(ScreenOf(code, mode));

    EventAudit audit;
    OVB_t element = { nullptr };
    audit.Creating(&element, 1);
    FuzzEnvironment::Expect(table.new_instance(&element, 0, nullptr, nullptr, 0) == 0, "g_new refused the element");
    audit.Created(&element, true);
    audit.Playing(&element);
    FuzzEnvironment::Expect(table.play(&element) == 0, "g_play failed");
    audit.Played(&element, true);
    player.ClearCalls();

    std::vector<std::string> sent;
    for (int step = 0; step < MOST_STEPS && !bytes.Empty(); ++step) {
        const uint8_t kind = bytes.Byte();
        if (kind % 8 == 0) {
            FuzzEnvironment::Expect(table.play(&element) == 0, "g_play failed");
            model.Played();
            continue;
        }
        const bool refused = kind % 8 == 1;
        const OVB_Rect first = bytes.Rect();
        const OVB_Rect second = bytes.Rect();
        player.SetResult("vornstbapi_setWindowRect", refused ? 1001 : 0);
        const int expected = model.Set(first, second, refused, sent);
        const int result = table.set_display_rect(&element, first, second, &element);
        FuzzEnvironment::Expect(result == expected,
            "g_set_display_rect gave " + std::to_string(result) + ", not " + std::to_string(expected));
    }
    const std::vector<std::string> windows = player.CallsTo("vornstbapi_setWindowRect");
    FuzzEnvironment::Expect(windows == sent, "the player got " + Listed(windows) + ", the model sent " + Listed(sent));

    player.SetResult("vornstbapi_setWindowRect", 0);
    audit.Destroying(&element);
    FuzzEnvironment::Expect(table.destroy(&element) == 0, "g_destroy failed");
    audit.Destroyed(&element);
    FuzzEnvironment::Expect(audit.Violations().empty(), "an event went astray");
    return 0;
}
