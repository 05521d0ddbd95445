#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "StderrCapture.h"

namespace {

TEST(StderrCaptureTest, TakesStreamAndDescriptorWrites)
{
    StderrCapture capture;
    std::fprintf(stderr, "one\n");
    EXPECT_EQ(7, write(STDERR_FILENO, "two\nthr", 7));
    EXPECT_EQ("one\ntwo\nthr", capture.Text());
    EXPECT_EQ((std::vector<std::string> { "one\n", "two\n", "thr" }), capture.Lines());
    EXPECT_EQ((std::vector<std::string> { "two\n" }), capture.LinesWith("tw"));
}

TEST(StderrCaptureTest, NestedCapturesRestoreInTurn)
{
    StderrCapture outer;
    std::fputs("a\n", stderr);
    {
        StderrCapture inner;
        std::fputs("b\n", stderr);
        EXPECT_EQ("b\n", inner.Text());
    }
    std::fputs("c\n", stderr);
    EXPECT_EQ("a\nc\n", outer.Text());
}

} // namespace
