// SPDX-License-Identifier: MIT
// The frame of the backend's unit tests: virtual time for every sleep of
// the plug-in, a player that follows each transition at once
// (PlayerScript) with media that can pause, and a backend initialised for a recording browser with
// the table that VideoInitialize filled. Every test ends with its elements
// destroyed and the backend shut down, so that the next one starts with
// no instance and no controller.
#ifndef TESTS_BACKEND_BACKENDTEST_H
#define TESTS_BACKEND_BACKENDTEST_H

#include <gtest/gtest.h>

#include <string>

#include "FakePlayer.h"
#include "VirtualTime.h"
#include "ovb_backend.h"

class BackendTest : public ::testing::Test {
public:
    // The diagnostic line level + signature + message, as the plug-in
    // writes it.
    static std::string Line(const std::string& level, const std::string& signature, const std::string& message);
    // What %p makes of an address.
    static std::string Address(const void* address);

protected:
    void SetUp() override;
    void TearDown() override;

    FakePlayer& Player();

    VirtualTime m_Time;
    BrowserVideoFuncs m_Browser;
    VideoBackendFuncs m_Table;
};

#endif
