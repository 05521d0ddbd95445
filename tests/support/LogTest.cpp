#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "StderrCapture.h"
#include "support/Log.h"

namespace {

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

class LogLineTest : public ::testing::TestWithParam<Written> {
};

TEST_P(LogLineTest, WritesExactlyTheLine)
{
    StderrCapture capture;
    GetParam().write();
    EXPECT_EQ(GetParam().expected, capture.Text());
}

INSTANTIATE_TEST_SUITE_P(Levels, LogLineTest,
    ::testing::Values(
        Written { "Error", [] { Log::Error("bool Thing::Do(int)", ": failed %d", 4); },
            "[ERROR] bool Thing::Do(int): failed 4\n" },
        Written { "Info", [] { Log::Info("virtual bool PlaybackController::Play()", ": "); },
            "[INFO] virtual bool PlaybackController::Play(): \n" },
        Written { "Debug", [] { Log::Debug("void f()", ": %s=%d", "volume", 50); },
            "[DEBUG] void f(): volume=50\n" },
        Written { "Verbose", [] { Log::Verbose("static VornStbApi* VornStbApi::GetInstance()", ": %p", static_cast<void*>(nullptr)); },
            "[VERBOSE] static VornStbApi* VornStbApi::GetInstance(): (nil)\n" },
        Written { "BareLine", [] { Log::Bare("arg = %s val = %s\n", "url", "http://host/a.mp4"); },
            "arg = url val = http://host/a.mp4\n" },
        Written { "BareWithoutNewline", [] { Log::Bare("%s", "****"); }, "****" }),
    [](const ::testing::TestParamInfo<Written>& info) { return std::string(info.param.name); });

// Arguments and signatures are text, never formats.
INSTANTIATE_TEST_SUITE_P(PercentSigns, LogLineTest,
    ::testing::Values(
        Written { "InArgument", [] { Log::Info("void f()", ": %s", "100%s done %d%n"); },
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
    const std::string message = Repeated('m', length - 18);
    return Written { "", [message] { Log::Info("void f()", ": %s", message.c_str()); },
        "[INFO] void f(): " + message + "\n" };
}

Written LongSignature()
{
    const std::string signature = "void " + Repeated('s', 1500) + "()";
    return Written { "LongSignature", [signature] { Log::Debug(signature.c_str(), ": %d", 7); },
        "[DEBUG] " + signature + ": 7\n" };
}

Written LongBareLine()
{
    const std::string text = Repeated('*', 2500) + "\n";
    return Written { "LongBareLine", [text] { Log::Bare("%s", text.c_str()); }, text };
}

Written Named(const char* name, Written written)
{
    written.name = name;
    return written;
}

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
        longWriter.join();
        shortWriter.join();
        for (const std::string& line : capture.Lines()) {
            ++seen[line];
        }
    }
    const std::map<std::string, int> expected { { longLine, linesPerThread }, { shortLine, linesPerThread } };
    EXPECT_TRUE(seen == expected) << seen.size() << " distinct lines";
}

} // namespace
