// SPDX-License-Identifier: MIT
// The sim:// URL scheme: what each form describes, and that every form
// outside the scheme is taken as a media that fails to open.
#include "SimMedia.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A well-formed URL and what Parse must make of it. The URL gives the duration in seconds, the
// result holds milliseconds: 0.5 becomes 500.
struct UrlCase {
    const char* url;
    // -1 stands for a live stream that has no length.
    double durationMs;
    bool live;
    SimFailure failure;
};

// Names the case by its URL, so that test names stay the same from build to build.
void PrintTo(const UrlCase& given, std::ostream* out)
{
    *out << given.url;
}

// Adds nothing to its base, but a fixture class of its own gives the well-formed URLs a parameter
// list separate from that of the malformed ones.
class SimMediaWellFormed : public ::testing::TestWithParam<UrlCase> {};

TEST_P(SimMediaWellFormed, DescribesTheClip)
{
    const UrlCase& given = GetParam();
    SimMedia media = SimMedia::Parse(given.url);
    EXPECT_TRUE(media.wellFormed);
    // Compares with a tolerance of a few units in the last place, as the value comes from a
    // conversion of decimal seconds.
    EXPECT_DOUBLE_EQ(given.durationMs, media.durationMs);
    EXPECT_EQ(given.live, media.live);
    EXPECT_EQ(given.failure, media.failure);
    EXPECT_EQ(given.url, media.url);
}

// The rows without a duration fix the default of 30 seconds. A live stream has no such default,
// yet keeps a duration that is given: `duration=10&live=1` is live and 10000 ms long. A failure to
// come does not make a URL malformed, nor does it alter the duration.
INSTANTIATE_TEST_SUITE_P(Urls, SimMediaWellFormed,
    ::testing::Values(UrlCase { "sim://clip?duration=60", 60000.0, false, SimFailure::None },
        UrlCase { "sim://clip?duration=0.5", 500.0, false, SimFailure::None },
        UrlCase { "sim://clip", 30000.0, false, SimFailure::None },
        UrlCase { "sim://news?live=1", -1.0, true, SimFailure::None },
        UrlCase { "sim://news?duration=10&live=1", 10000.0, true, SimFailure::None },
        UrlCase { "sim://broken?fail=open", 30000.0, false, SimFailure::Open },
        UrlCase { "sim://broken?fail=read&failat=3", 30000.0, false, SimFailure::Read },
        UrlCase { "sim://broken?fail=format&duration=5", 5000.0, false, SimFailure::Format }));

TEST(SimMedia, ReadsDelaysStallAndPace)
{
    SimMedia media = SimMedia::Parse("sim://slow?startup=1500&buffering=250&seek=70&stall=4&speedup=8");
    // Stops here if the URL was refused, as the fields below would then say nothing about how the
    // keys are read.
    ASSERT_TRUE(media.wellFormed);
    EXPECT_EQ("slow", media.name);
    EXPECT_DOUBLE_EQ(1500.0, media.startupMs);
    EXPECT_DOUBLE_EQ(250.0, media.bufferingMs);
    EXPECT_DOUBLE_EQ(70.0, media.seekMs);
    EXPECT_DOUBLE_EQ(4000.0, media.stallAtMs);
    EXPECT_DOUBLE_EQ(8.0, media.speedup);
}

// Without failat the read fails at half the duration: 20 seconds give 10000 ms. With failat=3 it
// fails at 3000 ms, whatever the duration.
TEST(SimMedia, ReadFailsHalfWayUnlessTold)
{
    EXPECT_DOUBLE_EQ(10000.0, SimMedia::Parse("sim://a?fail=read&duration=20").ReadFailureMs());
    EXPECT_DOUBLE_EQ(3000.0, SimMedia::Parse("sim://a?fail=read&failat=3").ReadFailureMs());
}

struct RefusedCase {
    const char* url;
    const char* refusal; // what the one line names
};

// GoogleTest picks PrintTo by the type of the parameter, so this record needs an overload of its
// own beside the one for UrlCase.
void PrintTo(const RefusedCase& given, std::ostream* out)
{
    *out << given.url;
}

class SimMediaMalformed : public ::testing::TestWithParam<RefusedCase> {};

// The refusal is compared as a whole, so a change to the wording, the key list or the way numbers
// are printed must be made in the table below too.
TEST_P(SimMediaMalformed, FailsToOpenAndSaysWhy)
{
    SimMedia media = SimMedia::Parse(GetParam().url);
    EXPECT_FALSE(media.wellFormed);
    EXPECT_EQ(GetParam().refusal, media.refusal);
}

// The rows probe the edges of the grammar. The scheme is matched in lower case only. A duration
// must be above 0, while startup, buffering, stall and failat may be 0. A stall of 1e7 is over its
// limit of 1e+06. `duration=` is a pair with an empty value, but `duration` alone is no pair, and
// a trailing `&` adds an empty one. A refusal stays on one short line: the newline in a key is
// written as \x0A, and an overlong value is cut and ends in three dots.
INSTANTIATE_TEST_SUITE_P(Urls, SimMediaMalformed,
    ::testing::Values(RefusedCase { "http://host/clip.mp4", "not a sim:// URL" },
        RefusedCase { "SIM://clip", "not a sim:// URL" }, RefusedCase { "", "not a sim:// URL" },
        RefusedCase { "sim://", "no clip name after sim://" },
        RefusedCase { "sim://?duration=5", "no clip name after sim://" },
        RefusedCase { "sim://clip?duration=abc", "key 'duration', value 'abc': expected seconds above 0 up to 1e+06" },
        RefusedCase { "sim://clip?duration=-1", "key 'duration', value '-1': expected seconds above 0 up to 1e+06" },
        RefusedCase { "sim://clip?duration=0", "key 'duration', value '0': expected seconds above 0 up to 1e+06" },
        RefusedCase { "sim://clip?duration=1e308",
            "key 'duration', value '1e308': expected seconds above 0 up to 1e+06" },
        RefusedCase { "sim://clip?duration=", "key 'duration', value '': expected seconds above 0 up to 1e+06" },
        RefusedCase { "sim://clip?duration", "'duration' is no KEY=VALUE" },
        RefusedCase { "sim://clip?duration=5&", "'' is no KEY=VALUE" },
        RefusedCase { "sim://clip?startup=nan", "key 'startup', value 'nan': expected milliseconds from 0 to 1e+07" },
        RefusedCase { "sim://clip?buffering=inf",
            "key 'buffering', value 'inf': expected milliseconds from 0 to 1e+07" },
        RefusedCase { "sim://clip?stall=1e7", "key 'stall', value '1e7': expected seconds from 0 to 1e+06" },
        RefusedCase { "sim://clip?failat=-0.5", "key 'failat', value '-0.5': expected seconds from 0 to 1e+06" },
        RefusedCase { "sim://clip?speedup=inf", "key 'speedup', value 'inf': expected a factor from 0.01 to 100000" },
        RefusedCase { "sim://clip?speedup=0", "key 'speedup', value '0': expected a factor from 0.01 to 100000" },
        RefusedCase { "sim://clip?bogus=1",
            "key 'bogus', value '1': unknown key (duration, live, fail, failat, "
            "startup, buffering, seek, stall, speedup)" },
        RefusedCase { "sim://clip?fail=disk", "key 'fail', value 'disk': expected open, read or format" },
        RefusedCase { "sim://clip?live=yes", "key 'live', value 'yes': expected 0 or 1" },
        RefusedCase { "sim://clip?li\nve=1",
            "key 'li\\x0Ave', value '1': unknown key (duration, live, fail, failat, "
            "startup, buffering, seek, stall, speedup)" },
        RefusedCase { "sim://clip?duration=1234567890123456789012345678901234567890123456789012345678901234567890",
            "key 'duration', value '123456789012345678901234567890123456789012345678901234567890...': "
            "expected seconds above 0 up to 1e+06" }));

// A null pointer must be taken as a malformed URL with a refusal of its own, not read as text.
TEST(SimMedia, NullUrlIsMalformed)
{
    SimMedia media = SimMedia::Parse(nullptr);
    EXPECT_FALSE(media.wellFormed);
    EXPECT_EQ("no URL", media.refusal);
}

} // namespace
