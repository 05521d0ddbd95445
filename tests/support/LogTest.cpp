// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "StderrCapture.h"
#include "support/Log.h"

namespace {

// Compares the bytes that Log writes to standard error with expected text. Most cases are rows of
// a name, a function that writes and the exact output; the parameterized test runs the function
// under a capture, which must start before the write and be read after it. Rows cover levels,
// percent signs and lines around and well beyond 1024 bytes. Separate tests check that lines from
// two threads stay whole, that %f agrees with snprintf, and that order holds when stderr is
// buffered.
struct Written {
    const char* name;
    std::function<void()> write;
    std::string expected;
};

void PrintTo(const Written& written, std::ostream* out)
{
    *out << written.name;
}

std::string Repeated(char c, size_t count)
{
    return std::string(count, c);
}

class LogLineTest : public ::testing::TestWithParam<Written> {};

TEST_P(LogLineTest, WritesExactlyTheLine)
{
    StderrCapture capture;
    GetParam().write();
    EXPECT_EQ(GetParam().expected, capture.Text());
}

// The message follows the signature directly, so the colon and space belong to the message: ": "
// alone leaves a trailing space. Bare adds neither a level nor a newline. A null %p prints as
// (nil), the GNU C library's form.
INSTANTIATE_TEST_SUITE_P(Levels, LogLineTest,
    ::testing::Values(Written { "Error", [] { Log::Error("bool Thing::Do(int)", ": failed %d", 4); },
                          "[ERROR] bool Thing::Do(int): failed 4\n" },
        Written { "Info", [] { Log::Info("virtual bool PlaybackController::Play()", ": "); },
            "[INFO] virtual bool PlaybackController::Play(): \n" },
        Written { "Debug", [] { Log::Debug("void f()", ": %s=%d", "volume", 50); }, "[DEBUG] void f(): volume=50\n" },
        Written { "Verbose",
            [] { Log::Verbose("static VornStbApi* VornStbApi::GetInstance()", ": %p", static_cast<void*>(nullptr)); },
            "[VERBOSE] static VornStbApi* VornStbApi::GetInstance(): (nil)\n" },
        Written { "BareLine", [] { Log::Bare("arg = %s val = %s\n", "url", "http://host/a.mp4"); },
            "arg = url val = http://host/a.mp4\n" },
        Written { "BareWithoutNewline", [] { Log::Bare("%s", "****"); }, "****" }),
    [](const ::testing::TestParamInfo<Written>& info) { return std::string(info.param.name); });

// Arguments and signatures are text, never formats.
INSTANTIATE_TEST_SUITE_P(PercentSigns, LogLineTest,
    ::testing::Values(Written { "InArgument", [] { Log::Info("void f()", ": %s", "100%s done %d%n"); },
                          "[INFO] void f(): 100%s done %d%n\n" },
        Written { "InSignature", [] { Log::Error("int operator%(int %s, int %n)", ": "); },
            "[ERROR] int operator%(int %s, int %n): \n" },
        Written { "InBareArgument", [] { Log::Bare("%s\n", "a%sb%n"); }, "a%sb%n\n" },
        Written { "NullArgument", [] { Log::Info("void f(const char*)", ": %s", Log::Printable(nullptr)); },
            "[INFO] void f(const char*): (null)\n" }),
    [](const ::testing::TestParamInfo<Written>& info) { return std::string(info.param.name); });

// "[INFO] void f(): " is 17 characters; with the newline a message of n
// characters makes a line of n + 18.
Written LineOfLength(size_t length)
{
    // For 1022 the message is 1004 characters: 17 + 1004 + 1. A length below 18 would wrap around,
    // size_t being unsigned.
    const std::string message = Repeated('m', length - 18);
    // The lambda keeps its own copy of the message, because it runs long after this function has
    // returned. The empty name is filled in by Named.
    return Written { "", [message] { Log::Info("void f()", ": %s", message.c_str()); },
        "[INFO] void f(): " + message + "\n" };
}

Written LongSignature()
{
    // The signature alone is 5 + 1500 + 2 = 1507 characters, so the line passes 1024 bytes before
    // the message begins.
    const std::string signature = "void " + Repeated('s', 1500) + "()";
    return Written { "LongSignature", [signature] { Log::Debug(signature.c_str(), ": %d", 7); },
        "[DEBUG] " + signature + ": 7\n" };
}

Written LongBareLine()
{
    const std::string text = Repeated('*', 2500);
    return Written { "LongBareLine", [text] { Log::Bare("%s\n", text.c_str()); }, text + "\n" };
}

Written Named(const char* name, Written written)
{
    written.name = name;
    return written;
}

// Lengths go one by one from two below 1024 to two above, newline included, so that an off-by-one
// at that size loses or doubles a byte in some row.
INSTANTIATE_TEST_SUITE_P(LongLines, LogLineTest,
    ::testing::Values(Named("Length1022", LineOfLength(1022)), Named("Length1023", LineOfLength(1023)),
        Named("Length1024", LineOfLength(1024)), Named("Length1025", LineOfLength(1025)),
        Named("Length1026", LineOfLength(1026)), Named("Length5000", LineOfLength(5000)), LongSignature(),
        LongBareLine()),
    [](const ::testing::TestParamInfo<Written>& info) { return std::string(info.param.name); });

// One thread writes lines too long for one piece, the other short ones;
// every line must come out whole.
TEST(LogThreadsTest, ConcurrentLinesNeverInterleave)
{
    const int linesPerThread = 300;
    const std::string longMessage = Repeated('L', 3000);
    const std::string longLine = "[INFO] void Long(): " + longMessage + "\n";
    const std::string shortLine = "[ERROR] void Short(): s\n";

    std::map<std::string, int> seen;
    {
        StderrCapture capture;
        std::thread longWriter([&] {
            for (int line = 0; line < linesPerThread; ++line) {
                Log::Info("void Long()", ": %s", longMessage.c_str());
            }
        });
        std::thread shortWriter([&] {
            for (int line = 0; line < linesPerThread; ++line) {
                Log::Error("void Short()", ": %s", "s");
            }
        });
        // Both threads must end before the capture is read and before the strings they hold by
        // reference go away.
        longWriter.join();
        shortWriter.join();
        for (const std::string& line : capture.Lines()) {
            // A torn or mixed line becomes a key of its own and lowers the count of a whole one,
            // so the map differs from the expected one. The order in which the threads took turns
            // does not matter.
            ++seen[line];
        }
    }
    const std::map<std::string, int> expected { { longLine, linesPerThread }, { shortLine, linesPerThread } };
    // Comparing inside EXPECT_TRUE keeps the 3000-character lines out of a failure message; the
    // number of distinct lines is printed instead.
    EXPECT_TRUE(seen == expected) << seen.size() << " distinct lines";
}

} // namespace

// The number in ": %f" messages is formatted by the plug-in itself on the
// common path; it must match the C library's "%f" byte for byte, rounding
// ties, signs and the values it hands back to the library included.
TEST(LogNumberTest, MatchesTheLibrarysFixedNotation)
{
    // Among them, -0.0 must keep its sign, 0.0000005 lies at half of the last printed decimal, and
    // 999999999.9999996 carries through to 1000000000.000000, one digit longer.
    const double values[] = { 0.0, -0.0, 0.5, 0.29, 2.0, -0.1, 1.0 / 3.0, 59.9, 32.5, 100.0, 0.0000005, 0.0000015,
        0.0000025, 2.5e-7, 0.9999995, 0.99999949, 999999999.9999996, 1e9, 1e9 + 0.5, -123456.7890125, 4294967296.5,
        1e300, -1e300, 1e-300, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max() };
    for (const double value : values) {
        // Large enough for the longest value: the largest double has 309 digits before the point,
        // and about 20 more characters surround them.
        char expected[512];
        snprintf(expected, sizeof expected, "[INFO] sig: %f\n", value);
        StderrCapture capture;
        Log::Info("sig", ": %f", value);
        EXPECT_EQ(expected, capture.Text()) << "value " << value;
    }
}

TEST(LogNumberTest, MatchesTheLibraryOnManyValues)
{
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937_64 random(20261222);
    // Drawing the exponent, not the value, gives each power of ten an equal share, from 1e-8,
    // which prints as zero, up to 1e10.
    std::uniform_real_distribution<double> exponent(-8.0, 10.0);
    std::string expected;
    StderrCapture capture;
    for (int index = 0; index < 20000; ++index) {
        const double magnitude = std::pow(10.0, exponent(random));
        const double value = index % 2 == 0 ? magnitude : -magnitude;
        char line[512];
        snprintf(line, sizeof line, "[INFO] sig: %f\n", value);
        expected += line;
        Log::Info("sig", ": %f", value);
    }
    EXPECT_EQ(expected, capture.Text());
}

// A host that made standard error buffered keeps its order: a line written
// while the stream still holds output of the host's comes after it, and
// one written on an empty buffer comes before what the host writes next.
TEST(LogStreamTest, KeepsTheOrderOfABufferedStream)
{
    // The stream goes on using this buffer until setvbuf replaces it, so it must outlive a plain
    // local and is detached before the test ends.
    static char buffer[256];
    StderrCapture capture;
    setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
    fputs("pending ", stderr);
    // "pending " is still in the buffer here; a line sent straight to the descriptor would
    // overtake it.
    Log::Info("void f()", ": %d", 1);
    fflush(stderr);
    // The flush has emptied the buffer, so this is the other case: the line must come out before
    // "after", which is written next.
    Log::Info("void f()", ": %d", 2);
    fputs("after\n", stderr);
    fflush(stderr);
    setvbuf(stderr, nullptr, _IONBF, 0);
    EXPECT_EQ("pending [INFO] void f(): 1\n[INFO] void f(): 2\nafter\n", capture.Text());
}
