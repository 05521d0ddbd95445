// SPDX-License-Identifier: MIT
#include "BackendTest.h"

#include <cstdio>

#include "PlayerScript.h"
#include "RecordingBrowser.h"

void BackendTest::SetUp()
{
    // The reset comes first, or it could undo the script and pause setting below.
    Player().Reset();
    PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
    Player().SetCanPause(1);
    RecordingBrowser::Clear();
    m_Browser = RecordingBrowser::Record();
    ASSERT_EQ(0, VideoInitialize(&m_Browser, &m_Table));
}

void BackendTest::TearDown()
{
    // m_Time outlives this call, so the shutdown still sleeps in virtual time.
    VideoShutdown();
}

FakePlayer& BackendTest::Player()
{
    return FakePlayer::Get();
}

std::string BackendTest::Line(const std::string& level, const std::string& signature, const std::string& message)
{
    // No separator goes before message, so callers include their own, such as ": ".
    return level + " " + signature + message + "\n";
}

std::string BackendTest::Address(const void* address)
{
    // Holds 0x, 16 hex digits and the terminator.
    char text[32];
    std::snprintf(text, sizeof(text), "%p", address);
    return text;
}
