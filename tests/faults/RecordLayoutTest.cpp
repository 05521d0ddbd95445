// SPDX-License-Identifier: MIT
// The browser's and the player library's records as the plug-in's C++
// compiler lays them out, figure by figure against the C compiler's
// (RecordLayout.c), on the architecture at hand: every cross build runs
// this under its emulator.
#include <gtest/gtest.h>

#include <cstddef>

#include "RecordLayouts.h"

extern "C" {
extern const VbLayoutFigure vb_c_layout[];
extern const unsigned long vb_c_layout_count;
}

namespace {

#define VB_CXX_RECORD(type) { #type " size", sizeof(type) }, { #type " alignment", alignof(type) },
#define VB_CXX_MEMBER(type, member) \
    { #type "." #member " offset", offsetof(type, member) }, { #type "." #member " size", sizeof(type::member) },

const VbLayoutFigure CXX_LAYOUT[] = { VB_RECORDS(VB_CXX_RECORD, VB_CXX_MEMBER) };

#undef VB_CXX_RECORD
#undef VB_CXX_MEMBER

TEST(RecordLayout, TheCAndCxxViewsAgreeOnEveryFigure)
{
    const size_t count = sizeof CXX_LAYOUT / sizeof CXX_LAYOUT[0];
    ASSERT_EQ(count, vb_c_layout_count);
    for (size_t index = 0; index < count; ++index) {
        EXPECT_STREQ(vb_c_layout[index].name, CXX_LAYOUT[index].name);
        EXPECT_EQ(vb_c_layout[index].value, CXX_LAYOUT[index].value)
            << CXX_LAYOUT[index].name << ": C " << vb_c_layout[index].value << ", C++ " << CXX_LAYOUT[index].value;
    }
}

} // namespace
