// SPDX-License-Identifier: MIT
#include "AdapterTest.h"

#include <chrono>
#include <map>
#include <memory>

// Supports the adapter's suites: the fixture resets the fake player around each test, numbered
// triples serve as recognisable events, and both client callbacks feed Record. Record stores the
// triple under g_Mutex, wakes WaitForDeliveries and then runs the test's reaction, so a test can
// follow what the dispatch thread delivers. The records are process-wide and outlive a fixture,
// which is why SetUp clears them.
const char* const STATE_READ = "vornstbapi_getPlaybackState";

std::string FunctionOf(const std::string& call)
{
    // Without a parenthesis, find gives npos and the whole string comes back.
    return call.substr(0, call.find('('));
}

void Gate::Open()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Open = true;
    m_Opened.notify_all();
}

bool Gate::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Opened.wait_for(lock, std::chrono::seconds(10), [this] { return m_Open; });
}

bool Triple::operator==(const Triple& other) const
{
    return previous == other.previous && next == other.next && event == other.event;
}

std::ostream& operator<<(std::ostream& out, const Triple& triple)
{
    return out << "(" << triple.previous << ", " << triple.next << ", " << triple.event << ")";
}

Triple NthTriple(int n)
{
    // The digits of n in bases 8, 8 and 11, each raised by one: n = 100 gives 5, 5 and 2. The
    // first repeat comes at n = 704.
    return Triple { n % 8 + 1, n / 8 % 8 + 1, n / 64 % 11 + 1 };
}

std::vector<Triple> FirstTriples(int count)
{
    std::vector<Triple> triples;
    for (int n = 0; n < count; ++n) {
        triples.push_back(NthTriple(n));
    }
    return triples;
}

namespace Clients {
namespace {

std::mutex g_Mutex;
std::condition_variable g_Delivered;
std::map<int, std::vector<Triple>> g_Deliveries;
size_t g_Total = 0;
std::function<void(const Triple&)> g_Reaction;

void Record(int client, int previous, int next, int event)
{
    const Triple triple { previous, next, event };
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        g_Deliveries[client].push_back(triple);
        ++g_Total;
    }
    g_Delivered.notify_all();
    // Runs after g_Mutex is released: a reaction may block on a gate, and tests must still be able
    // to read the deliveries meanwhile.
    if (g_Reaction) {
        g_Reaction(triple);
    }
}

} // namespace

void First(vornstbapi_playbackState previous, vornstbapi_playbackState next, vornstbapi_playbackEvent event)
{
    Record(1, previous, next, event);
}

void Second(vornstbapi_playbackState previous, vornstbapi_playbackState next, vornstbapi_playbackEvent event)
{
    Record(2, previous, next, event);
}

void SetReaction(std::function<void(const Triple&)> reaction)
{
    g_Reaction = std::move(reaction);
}

std::vector<Triple> DeliveredTo(int client)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    // For a client without deliveries this inserts and returns an empty list.
    return g_Deliveries[client];
}

bool WaitForDeliveries(size_t count)
{
    std::unique_lock<std::mutex> lock(g_Mutex);
    return g_Delivered.wait_for(lock, std::chrono::seconds(10), [count] { return g_Total >= count; });
}

void Clear()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Deliveries.clear();
    g_Total = 0;
}

} // namespace Clients

void AdapterTest::SetUp()
{
    m_Player.Reset();
    // The first call writes its line; make it before any test captures stderr.
    ASSERT_NE(nullptr, VornStbApi::GetInstance());
    Clients::Clear();
}

void AdapterTest::TearDown()
{
    Adapter().SetPlaybackEventCallback(nullptr);
    Clients::SetReaction(nullptr);
    m_Player.Reset();
}

VornStbApi& AdapterTest::Adapter()
{
    return *VornStbApi::GetInstance();
}

void AdapterTest::ScriptStates(std::vector<int> states)
{
    m_Player.SetState(states.front());
    // Shared because the lambda's own captures are const, and copies of it must advance one index.
    // The list must not be empty, since front() is taken above.
    auto next = std::make_shared<size_t>(1);
    m_Player.OnCall(STATE_READ, [this, states, next] {
        if (*next < states.size()) {
            m_Player.SetState(states[(*next)++]);
        }
    });
}

int AdapterTest::StateReads() const
{
    return m_Player.CallCount(STATE_READ);
}
