// SPDX-License-Identifier: MIT
// The backend table as the browser lays it out: two ints and seventeen
// function pointers, without padding, in the order of the interface. On
// the box's 32-bit targets its size is 76, the figure the browser checks.
#include <gtest/gtest.h>

#include <cstddef>

#include "FaultBrowser.h"
#include "VirtualTime.h"

namespace {

struct Slot {
    const char* m_Name;
    size_t m_Offset;
};

#define VB_SLOT(member)                              \
    {                                                \
#member, offsetof(VideoBackendFuncs, member) \
    }
const Slot FUNCTION_SLOTS[] = {
    VB_SLOT(new_instance),
    VB_SLOT(destroy),
    VB_SLOT(play),
    VB_SLOT(pause),
    VB_SLOT(inert_ok_a),
    VB_SLOT(inert_ok_b),
    VB_SLOT(get_position),
    VB_SLOT(set_position),
    VB_SLOT(get_duration),
    VB_SLOT(zero_outputs),
    VB_SLOT(set_display_rect),
    VB_SLOT(set_volume),
    VB_SLOT(set_playback_rate),
    VB_SLOT(inert_fail_a),
    VB_SLOT(inert_fail_b),
    VB_SLOT(inert_fail_c),
    VB_SLOT(inert_ok_c),
};
#undef VB_SLOT

TEST(BackendTableLayout, IsTwoIntsAndSeventeenPointersWithoutPadding)
{
    EXPECT_EQ(8 + 17 * sizeof(void*), sizeof(VideoBackendFuncs));
    ASSERT_EQ(17u, sizeof FUNCTION_SLOTS / sizeof FUNCTION_SLOTS[0]);
    for (size_t index = 0; index < 17; ++index) {
        EXPECT_EQ(8 + index * sizeof(void*), FUNCTION_SLOTS[index].m_Offset) << FUNCTION_SLOTS[index].m_Name;
    }
}

TEST(BackendTableLayout, InitializeReportsTheSizeOfTheRecord)
{
    VirtualTime time;
    FaultBrowser browser;
    EXPECT_EQ(OVB_INTERFACE_VERSION, browser.Table().version);
    EXPECT_EQ(static_cast<int>(8 + 17 * sizeof(void*)), browser.Table().size);
}

TEST(BackendTableLayout, IsSeventySixBytesOnThirtyTwoBitTargets)
{
    if (sizeof(void*) != 4) {
        GTEST_SKIP() << "pointers are " << sizeof(void*) << " bytes here; the box's are 4";
    }
    VirtualTime time;
    FaultBrowser browser;
    EXPECT_EQ(76, browser.Table().size);
}

} // namespace
