// SPDX-License-Identifier: MIT
// The events of an element as the log shows them against those given now:
// what is missing or extra, at its place, a doubled event at its copy.
#include "EventDiff.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Events as letters: r video resize, d duration change, s seek complete,
// e playback end. A difference as "-s@3" (the log's event 3 missing) or
// "+s@2" (given now after the log's first two events).
std::string Differences(const std::string& logged, const std::string& got)
{
    std::vector<int> loggedTypes(logged.begin(), logged.end());
    std::vector<int> gotTypes(got.begin(), got.end());
    std::string text;
    for (const EventDifference& difference : EventDiff::Compare(loggedTypes, gotTypes)) {
        text += std::string(text.empty() ? "" : " ") + (difference.missing ? "-" : "+")
            + static_cast<char>(difference.type) + "@"
            + std::to_string(difference.missing ? difference.logged + 1 : difference.logged);
    }
    return text;
}

TEST(EventDiff, NamesWhatIsMissingOrExtraAtItsPlace)
{
    const struct {
        const char* logged;
        const char* got;
        const char* differences;
    } CASES[] = {
        { "rdse", "rdse", "" },
        { "", "", "" },
        { "rdse", "", "-r@1 -d@2 -s@3 -e@4" },
        { "", "rs", "+r@0 +s@0" },
        { "rdse", "rde", "-s@3" },
        { "rde", "rdse", "+s@2" },
        // A doubled event is named at its second copy, in the log or now.
        { "rdsse", "rdse", "-s@4" },
        { "rdssdsse", "rdsdse", "-s@4 -s@7" },
        { "rdse", "rdsse", "+s@3" },
        // Doubled on both sides: nothing differs.
        { "rss", "rss", "" },
        // A different event in its place: one missing, one extra.
        { "rde", "rse", "-d@2 +s@2" },
        { "rsse", "rsee", "-s@3 +e@4" },
    };
    for (const auto& row : CASES)
        EXPECT_EQ(Differences(row.logged, row.got), row.differences) << row.logged << " / " << row.got;
}

} // namespace
