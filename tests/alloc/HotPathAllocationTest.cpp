// SPDX-License-Identifier: MIT
// The paths that run many times a second touch no heap. The browser polls
// position and duration for every playing element: neither query may
// allocate, not on the calls that reach the player, not on those answered
// from a cache, not on the call that writes the call-rate line. Adapter
// operations run for every command and every query that reaches the
// player. Every report of the player crosses the event queue and the
// dispatch thread on its way to the browser's notify_event.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "MinimalPlayer.h"
#include "PlayingElement.h"
#include "StderrCapture.h"
#include "stb/VornStbApi.h"
#include "support/SystemTime.h"

namespace {

const long long START_MS = 1000000;
// Thirty queries half a second apart span 15 s, so each call-rate counter
// writes a line on the way.
const int QUERIES = 30;
const long long QUERY_STEP_MS = 500;

std::atomic<long long> g_nowMs(START_MS);

int VirtualClock(clockid_t, struct timespec* now)
{
    const long long ms = g_nowMs.load();
    now->tv_sec = static_cast<time_t>(ms / 1000);
    now->tv_nsec = static_cast<long>(ms % 1000 * 1000000);
    return 0;
}

// Real but short: the dispatch thread polls an empty queue in a loop, and
// the stop at the end waits between its attempts.
int ShortSleep(useconds_t)
{
    return usleep(1000);
}

std::atomic<long long> g_deliveries(0);
std::atomic<bool> g_allocateInNotify(false);

// Counts deliveries; allocates on the dispatch thread when asked to, to
// show that the count of all threads sees that thread.
int CountEvent(OVB_t*, OVB_Event)
{
    if (g_allocateInNotify) {
        delete new std::vector<int>(64);
    }
    ++g_deliveries;
    return 0;
}

class PlayingElementTest : public ::testing::Test {
protected:
    PlayingElementTest()
    {
        SystemTime::Replace(ShortSleep, VirtualClock);
    }

    ~PlayingElementTest() override
    {
        m_Element.reset();
        SystemTime::Restore();
    }

    void SetUp() override
    {
        m_Element.reset(new PlayingElement(CountEvent));
        ASSERT_TRUE(m_Element->Started());
    }

    std::unique_ptr<PlayingElement> m_Element;
};

typedef int (*Query)(OVB_t* handle, double* seconds);

struct QueryPath {
    const char* name;
    Query VideoBackendFuncs::*query;
    vornstbapi_playbackState state;
    // NaN for "no duration to give".
    double answer;
    const char* counterLine;
};

void PrintTo(const QueryPath& path, std::ostream* out)
{
    *out << path.name;
}

const QueryPath QUERY_PATHS[] = {
    { "PositionWhilePlaying", &VideoBackendFuncs::get_position, VORNSTBAPI_STATE_PLAYING,
        MinimalPlayer::POSITION_SECONDS, "[CC] GetPosition: " },
    // The adapter refuses to read a position in this state.
    { "PositionWhileStopped", &VideoBackendFuncs::get_position, VORNSTBAPI_STATE_STOPPED, 0.0, "[CC] GetPosition: " },
    // The first query reads the length, the others come from the cache.
    { "DurationWhilePlaying", &VideoBackendFuncs::get_duration, VORNSTBAPI_STATE_PLAYING, MinimalPlayer::LENGTH_SECONDS,
        "[CC] GetDuration: " },
    // No length yet: every query asks again and gives NaN.
    { "DurationWhileBuffering", &VideoBackendFuncs::get_duration, VORNSTBAPI_STATE_BUFFERING, NAN,
        "[CC] GetDuration: " },
};

class QueryPathTest : public PlayingElementTest, public ::testing::WithParamInterface<QueryPath> {};

TEST_P(QueryPathTest, AllocatesNothing)
{
    const QueryPath& path = GetParam();
    MinimalPlayer::SetState(path.state);
    const Query query = m_Element->Table().*path.query;
    StderrCapture capture;
    double answers[QUERIES];
    int results[QUERIES];

    const long long before = AllocationCounter::OnThisThread();
    for (int index = 0; index < QUERIES; ++index) {
        g_nowMs += QUERY_STEP_MS;
        results[index] = query(m_Element->Handle(), &answers[index]);
    }
    const long long allocations = AllocationCounter::OnThisThread() - before;

    EXPECT_EQ(0, allocations);
    for (int index = 0; index < QUERIES; ++index) {
        EXPECT_EQ(0, results[index]) << "query " << index;
        if (std::isnan(path.answer)) {
            EXPECT_TRUE(std::isnan(answers[index])) << "query " << index;
        } else {
            EXPECT_EQ(path.answer, answers[index]) << "query " << index;
        }
    }
    EXPECT_FALSE(capture.LinesWith(path.counterLine).empty()) << "no call-rate line was written";
}

INSTANTIATE_TEST_SUITE_P(QueryPaths, QueryPathTest, ::testing::ValuesIn(QUERY_PATHS),
    [](const ::testing::TestParamInfo<QueryPath>& info) { return info.param.name; });

// Without this the zero above could come from a counter that sees nothing:
// starting again sends the element's URL on, a copy too long for a string's
// own buffer.
TEST_F(PlayingElementTest, CounterSeesThePluginsAllocations)
{
    const long long before = AllocationCounter::OnThisThread();
    EXPECT_EQ(0, m_Element->Table().play(m_Element->Handle()));
    EXPECT_LT(0, AllocationCounter::OnThisThread() - before);
}

// Every operation family of the adapter while the element plays: checked
// calls, getters with out values, a transition (which waits for the
// player's state) and the state read.
TEST_F(PlayingElementTest, AdapterOperationsAllocateNothing)
{
    VornStbApi* api = VornStbApi::GetInstance();
    ASSERT_NE(nullptr, api);
    const std::vector<std::function<int()>> operations = {
        [api] { return api->SetVolume(40); },
        [api] {
            int volume = 0;
            return api->GetVolume(&volume);
        },
        [api] { return api->SetWindowRect(0, 0, 1280, 720); },
        [api] {
            int seconds = 0;
            return api->GetPositionInSeconds(&seconds);
        },
        [api] { return api->SetScreenSize(4); },
        [api] {
            vornstbapi_playbackState state;
            return api->GetPlaybackState(&state);
        },
        [api] { return api->Pause(); },
        [api] { return api->Resume(); },
    };
    StderrCapture capture;
    for (size_t index = 0; index < operations.size(); ++index) {
        const long long before = AllocationCounter::OnThisThread();
        const int result = operations[index]();
        EXPECT_EQ(0, AllocationCounter::OnThisThread() - before) << "operation " << index;
        EXPECT_EQ(0, result) << "operation " << index;
    }
}

// More reports than the queue holds at once and than a block of a
// double-ended queue takes, in bursts that the dispatch thread delivers
// between them; the player's start too, whose reports read the length.
class EventDeliveryTest : public PlayingElementTest {
protected:
    static const int BURSTS = 8;
    static const int REPORTS_PER_BURST = 60;

    // Waits for the deliveries in real but short sleeps; false after 10 s.
    static bool WaitForDeliveries(long long count)
    {
        for (int attempt = 0; attempt < 10000 && g_deliveries < count; ++attempt) {
            usleep(1000);
        }
        return g_deliveries >= count;
    }

    static void ReportStart()
    {
        MinimalPlayer::Report(VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_EVENT_NONE);
        MinimalPlayer::Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_NONE);
        MinimalPlayer::Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
    }

    static void ReportEnd()
    {
        MinimalPlayer::Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_EVENT_END_OF_MEDIA);
    }

    // All threads' allocations over the bursts, and whether every report
    // reached the browser.
    static long long AllocationsOverBursts(bool& delivered)
    {
        const long long before = AllocationCounter::Total();
        delivered = true;
        for (int burst = 0; burst < BURSTS && delivered; ++burst) {
            const long long expected = g_deliveries + REPORTS_PER_BURST;
            for (int report = 0; report < REPORTS_PER_BURST; ++report) {
                ReportEnd();
            }
            delivered = WaitForDeliveries(expected);
        }
        return AllocationCounter::Total() - before;
    }

    void SetUp() override
    {
        PlayingElementTest::SetUp();
        g_deliveries = 0;
        g_allocateInNotify = false;
        // The start's events and the first end, whose lines and state
        // changes happen once, before the counted bursts.
        ReportStart();
        ReportEnd();
        ASSERT_TRUE(WaitForDeliveries(4));
    }

    void TearDown() override
    {
        g_allocateInNotify = false;
    }
};

TEST_F(EventDeliveryTest, DeliveredEventsAllocateNothing)
{
    StderrCapture capture;
    bool delivered = false;
    const long long allocations = AllocationsOverBursts(delivered);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(0, allocations);
    EXPECT_TRUE(capture.LinesWith("failed to queue event").empty()) << "the queue overflowed";
}

// Without this the zero above could come from a count that misses the
// dispatch thread.
TEST_F(EventDeliveryTest, CounterSeesTheDispatchThread)
{
    g_allocateInNotify = true;
    StderrCapture capture;
    bool delivered = false;
    EXPECT_LE(BURSTS * REPORTS_PER_BURST, AllocationsOverBursts(delivered));
    EXPECT_TRUE(delivered);
}

} // namespace
