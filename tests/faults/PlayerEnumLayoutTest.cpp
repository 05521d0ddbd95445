// SPDX-License-Identifier: MIT
// The player library's enumerations seen from C++ hold every int the
// library may report, so that a value outside their tables is a value and
// not undefined behaviour, and they keep the C layout: the size and
// alignment that the C library passes and stores them with, on the
// architecture at hand (32-bit ARM under the cross build).
#include <gtest/gtest.h>

#include <type_traits>

#include "vornstbapi.h"

extern "C" {
extern const unsigned vb_c_state_size;
extern const unsigned vb_c_state_alignment;
extern const unsigned vb_c_event_size;
extern const unsigned vb_c_event_alignment;
extern const unsigned vb_c_int_size;
}

namespace {

static_assert(std::is_same<std::underlying_type<vornstbapi_playbackState>::type, int>::value,
    "player states hold every int");
static_assert(std::is_same<std::underlying_type<vornstbapi_playbackEvent>::type, int>::value,
    "player events hold every int");

TEST(PlayerEnumLayout, MatchesTheCLayout)
{
    EXPECT_EQ(vb_c_int_size, vb_c_state_size);
    EXPECT_EQ(vb_c_int_size, vb_c_event_size);
    EXPECT_EQ(vb_c_state_size, sizeof(vornstbapi_playbackState));
    EXPECT_EQ(vb_c_state_alignment, alignof(vornstbapi_playbackState));
    EXPECT_EQ(vb_c_event_size, sizeof(vornstbapi_playbackEvent));
    EXPECT_EQ(vb_c_event_alignment, alignof(vornstbapi_playbackEvent));
}

} // namespace
