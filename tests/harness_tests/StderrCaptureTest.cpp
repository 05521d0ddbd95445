// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StderrCapture.h"

namespace {

// Checks that a capture collects both stdio output and raw descriptor writes, that captures nest
// like a stack, and that ending one early sends later output back to whatever it had replaced.
TEST(StderrCaptureTest, TakesStreamAndDescriptorWrites)
{
    StderrCapture capture;
    std::fprintf(stderr, "one\n");
    // The 7 bytes end in "thr" without a newline; Lines() still returns that rest as an entry of
    // its own.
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

std::string FileText(const std::string& path)
{
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

TEST(StderrCaptureTest, RestoreEndsTheCaptureAndKeepsItsFile)
{
    StderrCapture outer;
    std::string path;
    {
        StderrCapture inner;
        path = inner.Path();
        std::fputs("captured\n", stderr);
        // RealStderr() leads to what inner replaced, here outer's capture, so these bytes bypass
        // inner and show up in outer's text.
        EXPECT_EQ(8, write(inner.RealStderr(), "outside\n", 8));
        inner.Restore();
        std::fputs("restored\n", stderr);
        EXPECT_EQ("captured\n", inner.Text());
        EXPECT_EQ("captured\n", FileText(path));
    }
    EXPECT_EQ("outside\nrestored\n", outer.Text());
    // The file survives Restore() but is gone once inner has been destroyed.
    EXPECT_NE(0, access(path.c_str(), F_OK));
}

} // namespace
