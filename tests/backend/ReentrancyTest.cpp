// SPDX-License-Identifier: MIT
// Calls that the browser makes into the plug-in from inside its own
// notify_event. On the dispatch thread the notification runs with the
// adapter's callback lock, the controller's handler lock and the proxies'
// callback lock held; a command there would take the proxies' command lock
// after them (the reverse of a hand-over on the browser's thread) or free
// the element whose delivery is still on the stack. Such calls are refused
// with -1 and one error line, on whichever thread the notification comes;
// calls that touch no element and take no lock are served.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BackendTest.h"
#include "RecordingBrowser.h"
#include "StderrCapture.h"
#include "TestElement.h"

namespace {

const char* const URL = "http://media/clip.mp4";
const char* const REFUSAL = ": called from inside notify_event";

// The browser's side of one element pair: the element whose notification
// makes the call, and another one the call may name.
struct Elements {
    const VideoBackendFuncs& table;
    OVB_t* delivering;
    OVB_t* other;
};

typedef std::function<int(const Elements&)> Call;

// A browser whose notify_event makes one call into the plug-in when the
// chosen event first reaches the chosen element, and then records every
// event as the recording browser does.
class CallingBrowser {
public:
    static BrowserVideoFuncs Record()
    {
        BrowserVideoFuncs record = RecordingBrowser::Record();
        State().recording = record.notify_event;
        record.notify_event = &CallingBrowser::Notify;
        return record;
    }

    static void CallOn(OVB_t* element, OVB_EventType type, const Elements& elements, Call call)
    {
        Armed& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.element = element;
        state.type = type;
        state.elements = &elements;
        state.call = std::move(call);
        state.done = false;
    }

    // The call's result and thread, once it was made; false when it was not
    // made within the limit.
    static bool WaitForCall(int& result, std::thread::id& thread)
    {
        Armed& state = State();
        std::unique_lock<std::mutex> lock(state.mutex);
        if (!state.made.wait_for(lock, std::chrono::seconds(5), [&state] { return state.done; })) {
            return false;
        }
        result = state.result;
        thread = state.thread;
        return true;
    }

    static void Disarm()
    {
        Armed& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.element = nullptr;
        state.call = nullptr;
    }

private:
    struct Armed {
        std::mutex mutex;
        std::condition_variable made;
        OVB_NotifyEventFunc recording = nullptr;
        OVB_t* element = nullptr;
        OVB_EventType type = OVB_EVENT_PROGRESS;
        const Elements* elements = nullptr;
        Call call;
        bool done = false;
        int result = 0;
        std::thread::id thread;
    };

    // Never destroyed: a dispatch thread may still deliver during exit.
    static Armed& State()
    {
        static Armed* const state = new Armed;
        return *state;
    }

    static int Notify(OVB_t* element, OVB_Event event)
    {
        Armed& state = State();
        Call call;
        const Elements* elements = nullptr;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            if (state.element == element && state.type == event.type) {
                call = std::move(state.call);
                elements = state.elements;
                state.element = nullptr;
            }
        }
        if (call) {
            const int result = call(*elements);
            std::lock_guard<std::mutex> lock(state.mutex);
            state.done = true;
            state.result = result;
            state.thread = std::this_thread::get_id();
            state.made.notify_all();
        }
        return state.recording(element, event);
    }
};

struct ReentrantCase {
    const char* name;
    Call call;
    int result;
    // The signature that the refusal names; null for a call that is served.
    const char* refusedSignature;
};

void PrintTo(const ReentrantCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReentrancyTest : public BackendTest, public ::testing::WithParamInterface<ReentrantCase> {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        m_Calling = CallingBrowser::Record();
        ASSERT_EQ(0, VideoInitialize(&m_Calling, &m_Table));
    }

    void TearDown() override
    {
        CallingBrowser::Disarm();
        BackendTest::TearDown();
    }

    void ExpectRefusalLines(const StderrCapture& capture, const char* signature)
    {
        std::vector<std::string> expected;
        if (signature != nullptr) {
            expected.push_back(Line("[ERROR]", signature, REFUSAL));
        }
        EXPECT_EQ(expected, capture.LinesWith(REFUSAL));
    }

    BrowserVideoFuncs m_Calling;
};

// The first report of the player's playing reaches the element that owns
// the player on the dispatch thread, inside every lock of that thread.
// Afterwards the plug-in goes on as before: the element plays on, pauses
// and is destroyed on the browser's thread.
TEST_P(ReentrancyTest, CallFromTheDispatchThreadsNotification)
{
    TestElement owner(m_Table);
    TestElement other(m_Table);
    ASSERT_EQ(0, owner.NewWithUrl(URL));
    ASSERT_EQ(0, m_Table.play(owner.Handle()));
    const Elements elements { m_Table, owner.Handle(), other.Handle() };
    CallingBrowser::CallOn(owner.Handle(), OVB_EVENT_VIDEO_RESIZE, elements, GetParam().call);
    int result = 0;
    std::thread::id thread;
    {
        StderrCapture capture;
        ASSERT_TRUE(Player().Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE));
        ASSERT_TRUE(CallingBrowser::WaitForCall(result, thread));
        ASSERT_TRUE(RecordingBrowser::WaitForEvents(owner.Handle(), 4));
        ExpectRefusalLines(capture, GetParam().refusedSignature);
    }
    EXPECT_NE(std::this_thread::get_id(), thread);
    EXPECT_EQ(GetParam().result, result);
    EXPECT_EQ(std::vector<int>({ OVB_EVENT_VIDEO_RESIZE, OVB_EVENT_VIDEO_RESIZE, OVB_EVENT_DURATION_CHANGE,
                  OVB_EVENT_SEEK_COMPLETE }),
        RecordingBrowser::TypesFor(owner.Handle()));
    if (GetParam().refusedSignature == nullptr) {
        return;
    }
    EXPECT_TRUE(owner.HoldsInstance());
    EXPECT_FALSE(other.HoldsInstance());
    EXPECT_EQ(0, m_Table.pause(owner.Handle()));
    EXPECT_EQ(0, owner.Destroy());
}

const OVB_Rect WINDOW = { 10, 10, 320, 240 };

INSTANTIATE_TEST_SUITE_P(TableFunctions, ReentrancyTest,
    ::testing::Values(ReentrantCase { "Play", [](const Elements& e) { return e.table.play(e.delivering); }, -1,
                          "int g_play(OVB_t*)" },
        ReentrantCase { "PlayOther", [](const Elements& e) { return e.table.play(e.other); }, -1,
            "int g_play(OVB_t*)" },
        ReentrantCase { "Pause", [](const Elements& e) { return e.table.pause(e.delivering); }, -1,
            "int g_pause(OVB_t*)" },
        ReentrantCase { "GetPosition",
            [](const Elements& e) {
                double seconds = 0.0;
                return e.table.get_position(e.delivering, &seconds);
            },
            -1, "int g_get_position(OVB_t*, double*)" },
        ReentrantCase { "SetPosition", [](const Elements& e) { return e.table.set_position(e.delivering, 5.0); }, -1,
            "int g_set_position(OVB_t*, double)" },
        ReentrantCase { "GetDuration",
            [](const Elements& e) {
                double seconds = 0.0;
                return e.table.get_duration(e.delivering, &seconds);
            },
            -1, "int g_get_duration(OVB_t*, double*)" },
        ReentrantCase { "SetDisplayRect",
            [](const Elements& e) { return e.table.set_display_rect(e.delivering, WINDOW, WINDOW, nullptr); }, -1,
            "int g_set_display_rect(OVB_t*, OVB_Rect, OVB_Rect, void*)" },
        ReentrantCase { "SetVolume", [](const Elements& e) { return e.table.set_volume(e.delivering, 0.5); }, -1,
            "int g_set_volume(OVB_t*, double)" },
        ReentrantCase { "SetPlaybackRate",
            [](const Elements& e) { return e.table.set_playback_rate(e.delivering, 2.0); }, -1,
            "int g_set_playback_rate(OVB_t*, double)" },
        ReentrantCase { "Destroy", [](const Elements& e) { return e.table.destroy(e.delivering); }, -1,
            "int g_destroy(OVB_t*)" },
        ReentrantCase { "NewOther",
            [](const Elements& e) {
                char name[] = "url";
                char value[] = "http://media/other.mp4";
                char* names[] = { name };
                char* values[] = { value };
                return e.table.new_instance(e.other, 1, names, values, 0);
            },
            -1, "int g_new(OVB_t*, int, char**, char**, int)" },
        ReentrantCase { "Shutdown", [](const Elements&) { return VideoShutdown(); }, -1, "int VideoShutdown()" },
        ReentrantCase { "Initialize",
            [](const Elements& e) {
                BrowserVideoFuncs browser = RecordingBrowser::Record();
                VideoBackendFuncs table = e.table;
                return VideoInitialize(&browser, &table);
            },
            -1, "int VideoInitialize(BrowserVideoFuncs*, VideoBackendFuncs*)" },
        ReentrantCase { "CanPlayType", [](const Elements&) { return VideoCanPlayType("video/mp4", 0, nullptr); }, 0,
            nullptr },
        ReentrantCase { "CanPlayUrl", [](const Elements&) { return VideoCanPlayUrl(URL); }, 0, nullptr },
        ReentrantCase { "ZeroOutputs",
            [](const Elements& e) {
                int32_t first = 1;
                int32_t second = 2;
                int64_t third = 3;
                const int result = e.table.zero_outputs(e.delivering, &first, &second, &third);
                return first == 0 && second == 0 && third == 0 ? result : 99;
            },
            0, nullptr },
        ReentrantCase { "InertOk",
            [](const Elements& e) { return e.table.inert_ok_a(e.delivering, nullptr, nullptr, nullptr); }, 0, nullptr },
        ReentrantCase { "InertFail",
            [](const Elements& e) { return e.table.inert_fail_b(e.delivering, nullptr, nullptr, nullptr); }, -1,
            nullptr }),
    [](const ::testing::TestParamInfo<ReentrantCase>& info) { return std::string(info.param.name); });

class BrowserThreadReentrancyTest : public ReentrancyTest {};

// A seek that the player refuses is reported as done inside g_set_position,
// on the browser's thread; destroying the element there would free it while
// its own SetPosition is still running.
TEST_F(BrowserThreadReentrancyTest, DestroyInsideTheRefusedSeeksNotification)
{
    TestElement owner(m_Table);
    ASSERT_EQ(0, owner.NewWithUrl(URL));
    ASSERT_EQ(0, m_Table.play(owner.Handle()));
    Player().SetState(VORNSTBAPI_STATE_PLAYING);
    Player().SetResult("vornstbapi_setPositionInSeconds", 1);
    const Elements elements { m_Table, owner.Handle(), nullptr };
    CallingBrowser::CallOn(owner.Handle(), OVB_EVENT_SEEK_COMPLETE, elements,
        [](const Elements& e) { return e.table.destroy(e.delivering); });
    int result = 0;
    std::thread::id thread;
    StderrCapture capture;
    EXPECT_EQ(0, m_Table.set_position(owner.Handle(), 30.0));
    ASSERT_TRUE(CallingBrowser::WaitForCall(result, thread));
    EXPECT_EQ(std::this_thread::get_id(), thread);
    EXPECT_EQ(-1, result);
    ExpectRefusalLines(capture, "int g_destroy(OVB_t*)");
    EXPECT_TRUE(owner.HoldsInstance());
}

// The "video resize" of a new element comes inside g_new, before the
// handle holds the instance; a command for another element there is
// refused like any other call from inside a notification.
TEST_F(BrowserThreadReentrancyTest, CommandInsideTheNewElementsNotification)
{
    TestElement first(m_Table);
    TestElement second(m_Table);
    ASSERT_EQ(0, first.NewWithUrl(URL));
    const Elements elements { m_Table, second.Handle(), first.Handle() };
    CallingBrowser::CallOn(second.Handle(), OVB_EVENT_VIDEO_RESIZE, elements,
        [](const Elements& e) { return e.table.play(e.other); });
    int result = 0;
    std::thread::id thread;
    StderrCapture capture;
    ASSERT_EQ(0, second.NewWithUrl(URL));
    ASSERT_TRUE(CallingBrowser::WaitForCall(result, thread));
    EXPECT_EQ(-1, result);
    ExpectRefusalLines(capture, "int g_play(OVB_t*)");
    EXPECT_FALSE(Player().WasCalled("vornstbapi_play"));
}

} // namespace
