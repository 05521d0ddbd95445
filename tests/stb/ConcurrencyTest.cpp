// SPDX-License-Identifier: MIT
#include "AdapterTest.h"

#include <atomic>
#include <thread>

#include "stb/VornResultCodes.h"

namespace {

const int ROUNDS = 50;
// Real time each library call lasts, so that unserialised calls would overlap.
const unsigned CALL_US = 200;

using ConcurrencyTest = AdapterTest;

TEST_F(ConcurrencyTest, LibraryCallsOfTwoThreadsNeverOverlap)
{
    m_Player.SetState(PLAYING);
    m_Player.SetCallDuration(CALL_US);
    Gate start;
    std::atomic<int> failures(0);
    auto run = [&](int (*operation)(VornStbApi&, int)) {
        start.Wait();
        for (int round = 0; round < ROUNDS; ++round) {
            failures += operation(Adapter(), round) != STB_OK;
        }
    };
    std::thread checked(run, [](VornStbApi& adapter, int round) {
        int length = 0;
        return adapter.SetVolume(round) | adapter.GetLengthInSeconds(&length);
    });
    std::thread unchecked(run, [](VornStbApi& adapter, int) {
        int code = 0;
        vornstbapi_playbackState state;
        return adapter.GetScreenSize(&code) | adapter.GetPlaybackState(&state);
    });
    start.Open();
    checked.join();
    unchecked.join();

    EXPECT_EQ(0, failures);
    EXPECT_EQ(ROUNDS, m_Player.CallCount("vornstbapi_setVolume"));
    EXPECT_EQ(ROUNDS, m_Player.CallCount("vornstbapi_getScreenSize"));
    EXPECT_EQ(1, m_Player.MaxConcurrentCalls());
}

// The client reacts on the dispatch thread, holding the callback lock,
// with adapter calls and a re-registration, while this thread's calls make
// the library report from inside them, under the adapter's call lock. A
// wrong lock order deadlocks here (and the suite's time-out fails it).
TEST_F(ConcurrencyTest, ClientReactionsUseTheAdapterWhileOthersCallIt)
{
    m_Player.SetState(PLAYING);
    std::atomic<int> reactionFailures(0);
    Clients::SetReaction([&reactionFailures](const Triple&) {
        int position = 0;
        VornStbApi& adapter = *VornStbApi::GetInstance();
        reactionFailures += adapter.GetPositionInSeconds(&position) != STB_OK;
        reactionFailures += adapter.SetPlaybackEventCallback(&Clients::First) != STB_OK;
    });
    ASSERT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(&Clients::First));
    int reported = 0;
    m_Player.OnCall("vornstbapi_setVolume", [this, &reported] {
        const Triple triple = NthTriple(reported++);
        m_Player.Report(triple.previous, triple.next, triple.event);
    });

    for (int round = 0; round < ROUNDS; ++round) {
        EXPECT_EQ(STB_OK, Adapter().SetVolume(round));
    }
    EXPECT_EQ(STB_OK, Adapter().SetPlaybackEventCallback(nullptr));

    EXPECT_EQ(FirstTriples(ROUNDS), Clients::DeliveredTo(1));
    EXPECT_EQ(0, reactionFailures);
    EXPECT_EQ(ROUNDS, m_Player.CallCount("vornstbapi_getPositionInSeconds"));
    EXPECT_EQ(2, m_Player.CallCount("vornstbapi_setPlaybackEventCallback"));
    EXPECT_EQ(1, m_Player.MaxConcurrentCalls());
}

} // namespace
