// SPDX-License-Identifier: MIT
// The browser's last request wins, whatever the player's timing: random
// runs of requests on three elements against a player that takes its
// time (RequestRun), on a fixed set of seeds. A failing seed replays
// alone with --gtest_filter and prints the run's steps.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CommandDecoder.h"
#include "DispatchControl.h"
#include "FakePlayer.h"
#include "RequestRun.h"
#include "StderrCapture.h"
#include "VirtualTime.h"

namespace {

const int SEEDS = 200;
const size_t BYTES = 300;

class RequestPropertyTest : public ::testing::TestWithParam<int> {};

std::vector<uint8_t> BytesOf(int seed)
{
    std::mt19937 generator(static_cast<std::mt19937::result_type>(seed));
    std::vector<uint8_t> bytes(BYTES);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(generator());
    }
    return bytes;
}

TEST_P(RequestPropertyTest, PlayerEndsWhereTheOwnerLastAskedAndEverySeekCompletesOnce)
{
    VirtualTime time(1000000, 0);
    DispatchControl::Install(time);
    FakePlayer::Get().Reset();
    DispatchControl::WatchPlayer();
    const std::vector<uint8_t> bytes = BytesOf(GetParam());
    CommandDecoder decoder(bytes.data(), bytes.size());
    RequestRun run(time);
    {
        // The plug-in's lines of a run are many; they stay out of the test's output.
        StderrCapture capture;
        run.Run(decoder);
    }
    FakePlayer::Get().Reset();
    DispatchControl::Uninstall();
    EXPECT_EQ(std::vector<std::string> {}, run.Failures()) << "seed " << GetParam() << ":\n" << run.Steps();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RequestPropertyTest, ::testing::Range(1, SEEDS + 1));

} // namespace
