// SPDX-License-Identifier: MIT
// The main of the headless GStreamer tests: fake sinks in real time even
// when the machine has a display, set before anything loads the player.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("VORNGST_VIDEO", "none", 1);
    setenv("VORNGST_AUDIO", "none", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
