// The browser polls position and duration many times a second for every
// playing element: neither query may touch the heap, not on the calls that
// reach the player, not on those answered from a cache, not on the call
// that writes the call-rate line.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <memory>

#include "AllocationCounter.h"
#include "MinimalPlayer.h"
#include "PlayingElement.h"
#include "StderrCapture.h"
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

int IgnoreEvent(OVB_t*, OVB_Event)
{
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
        m_Element.reset(new PlayingElement(IgnoreEvent));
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
    { "PositionWhileStopped", &VideoBackendFuncs::get_position, VORNSTBAPI_STATE_STOPPED, 0.0,
        "[CC] GetPosition: " },
    // The first query reads the length, the others come from the cache.
    { "DurationWhilePlaying", &VideoBackendFuncs::get_duration, VORNSTBAPI_STATE_PLAYING,
        MinimalPlayer::LENGTH_SECONDS, "[CC] GetDuration: " },
    // No length yet: every query asks again and gives NaN.
    { "DurationWhileBuffering", &VideoBackendFuncs::get_duration, VORNSTBAPI_STATE_BUFFERING, NAN,
        "[CC] GetDuration: " },
};

class QueryPathTest : public PlayingElementTest, public ::testing::WithParamInterface<QueryPath> {
};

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

} // namespace
