// The sim:// URL scheme: what each form describes, and that every form
// outside the scheme is taken as a media that fails to open.
#include "SimMedia.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct UrlCase {
    const char* url;
    double durationMs;
    bool live;
    SimFailure failure;
};

// Names the case by its URL, so that test names stay the same from build to build.
void PrintTo(const UrlCase& given, std::ostream* out)
{
    *out << given.url;
}

class SimMediaWellFormed : public ::testing::TestWithParam<UrlCase> {};

TEST_P(SimMediaWellFormed, DescribesTheClip)
{
    const UrlCase& given = GetParam();
    SimMedia media = SimMedia::Parse(given.url);
    EXPECT_TRUE(media.wellFormed);
    EXPECT_DOUBLE_EQ(given.durationMs, media.durationMs);
    EXPECT_EQ(given.live, media.live);
    EXPECT_EQ(given.failure, media.failure);
    EXPECT_EQ(given.url, media.url);
}

INSTANTIATE_TEST_SUITE_P(Urls, SimMediaWellFormed, ::testing::Values(
    UrlCase{"sim://clip?duration=60", 60000.0, false, SimFailure::None},
    UrlCase{"sim://clip?duration=0.5", 500.0, false, SimFailure::None},
    UrlCase{"sim://clip", 30000.0, false, SimFailure::None},
    UrlCase{"sim://news?live=1", -1.0, true, SimFailure::None},
    UrlCase{"sim://news?duration=10&live=1", 10000.0, true, SimFailure::None},
    UrlCase{"sim://broken?fail=open", 30000.0, false, SimFailure::Open},
    UrlCase{"sim://broken?fail=read&failat=3", 30000.0, false, SimFailure::Read},
    UrlCase{"sim://broken?fail=format&duration=5", 5000.0, false, SimFailure::Format}));

TEST(SimMedia, ReadsDelaysStallAndPace)
{
    SimMedia media = SimMedia::Parse("sim://slow?startup=1500&buffering=250&seek=70&stall=4&speedup=8");
    ASSERT_TRUE(media.wellFormed);
    EXPECT_EQ("slow", media.name);
    EXPECT_DOUBLE_EQ(1500.0, media.startupMs);
    EXPECT_DOUBLE_EQ(250.0, media.bufferingMs);
    EXPECT_DOUBLE_EQ(70.0, media.seekMs);
    EXPECT_DOUBLE_EQ(4000.0, media.stallAtMs);
    EXPECT_DOUBLE_EQ(8.0, media.speedup);
}

TEST(SimMedia, ReadFailsHalfWayUnlessTold)
{
    EXPECT_DOUBLE_EQ(10000.0, SimMedia::Parse("sim://a?fail=read&duration=20").ReadFailureMs());
    EXPECT_DOUBLE_EQ(3000.0, SimMedia::Parse("sim://a?fail=read&failat=3").ReadFailureMs());
}

class SimMediaMalformed : public ::testing::TestWithParam<const char*> {};

TEST_P(SimMediaMalformed, FailsToOpen)
{
    EXPECT_FALSE(SimMedia::Parse(GetParam()).wellFormed);
}

INSTANTIATE_TEST_SUITE_P(Urls, SimMediaMalformed, ::testing::Values(
    "http://host/clip.mp4", "sim://", "sim://?duration=5", "SIM://clip", "sim://clip?duration=abc",
    "sim://clip?duration=-1", "sim://clip?duration=0", "sim://clip?duration", "sim://clip?bogus=1",
    "sim://clip?fail=disk", "sim://clip?live=yes", "sim://clip?duration=5&", "sim://clip?speedup=0",
    ""));

TEST(SimMedia, NullUrlIsMalformed)
{
    EXPECT_FALSE(SimMedia::Parse(nullptr).wellFormed);
}

} // namespace
