// SPDX-License-Identifier: MIT
// Control characters in the strings that lines print through %s come out
// escaped (\n, \r, \t, \xHH); every other byte, and the formats' own text,
// as it is. A line that needs escapes is written in pieces by the plug-in's
// own walk of the format, so its other conversions must still print as the
// C library prints them.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "StderrCapture.h"
#include "support/Log.h"

namespace {

struct Escaped {
    const char* name;
    std::string text;
    std::string printed;
};

void PrintTo(const Escaped& row, std::ostream* out)
{
    *out << row.name;
}

class LogEscapeTest : public ::testing::TestWithParam<Escaped> {};

// In a line with a signature and in a bare line, with the format's own tab
// and newline left as they are.
TEST_P(LogEscapeTest, PrintsTheStringEscaped)
{
    StderrCapture capture;
    Log::Info("void f(const char*)", ": \t'%s'", GetParam().text.c_str());
    Log::Bare("arg = %s val = %s\n", GetParam().text.c_str(), "v");
    EXPECT_EQ("[INFO] void f(const char*): \t'" + GetParam().printed + "'\n" + "arg = " + GetParam().printed
            + " val = v\n",
        capture.Text());
}

INSTANTIATE_TEST_SUITE_P(Bytes, LogEscapeTest,
    ::testing::Values(Escaped { "Newline", "a\nb", "a\\nb" }, Escaped { "CarriageReturn", "a\rb", "a\\rb" },
        Escaped { "Tab", "\t", "\\t" }, Escaped { "FirstControl", "\x01", "\\x01" },
        Escaped { "LastControl", "\x1f", "\\x1f" }, Escaped { "Delete", "\x7f", "\\x7f" },
        Escaped { "Escape", "\x1b[31mred", "\\x1b[31mred" },
        Escaped { "ForgedLine", "x\n[ERROR] int g_play(OVB_t*): ", "x\\n[ERROR] int g_play(OVB_t*): " },
        Escaped { "SpaceAndPrintable", " ~!", " ~!" }, Escaped { "Backslash", "a\\nb\\", "a\\nb\\" },
        Escaped { "HighBytes", "\x80\xc3\xa9\xff", "\x80\xc3\xa9\xff" }, Escaped { "Empty", "", "" }),
    [](const ::testing::TestParamInfo<Escaped>& info) { return std::string(info.param.name); });

struct Walked {
    const char* name;
    std::function<void()> write;
    std::string expected;
};

void PrintTo(const Walked& row, std::ostream* out)
{
    *out << row.name;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

class LogWalkTest : public ::testing::TestWithParam<Walked> {};

TEST_P(LogWalkTest, WritesExactlyTheLine)
{
    StderrCapture capture;
    GetParam().write();
    EXPECT_EQ(GetParam().expected, capture.Text());
}

const long long BIG = -1234567890123LL;
int g_value = 7;
void* const ADDRESS = &g_value;

// Each line holds one string with a newline, so the walk prints it; the
// expected text is the C library's printing of the same format with the
// string already escaped.
INSTANTIATE_TEST_SUITE_P(Conversions, LogWalkTest,
    ::testing::Values(
        Walked { "Integers",
            [] {
                Log::Debug("s", ": %d %i %u %x %X %o %ld %lld %hhd %hd %zu %s", -5, 42, 3000000000u, 255u, 255u, 8u,
                    -7L, BIG, static_cast<signed char>(-100), static_cast<short>(-30000), static_cast<size_t>(12),
                    "\n");
            },
            "[DEBUG] s"
                + Printf(": %d %i %u %x %X %o %ld %lld %hhd %hd %zu %s", -5, 42, 3000000000u, 255u, 255u, 8u, -7L, BIG,
                    static_cast<signed char>(-100), static_cast<short>(-30000), static_cast<size_t>(12), "\\n")
                + "\n" },
        Walked { "FlagsWidthsPrecisions",
            [] {
                Log::Debug("s", ": [%5d] [%-5d] [%05d] [%+d] [% d] [%#x] [%.3d] [%8.3f] [%-9.2e] [%g] [%s]", 42, 42, 42,
                    42, 42, 255u, 7, 3.14159, 31415.9, 0.0001, "\r");
            },
            "[DEBUG] s"
                + Printf(": [%5d] [%-5d] [%05d] [%+d] [% d] [%#x] [%.3d] [%8.3f] [%-9.2e] [%g] [%s]", 42, 42, 42, 42,
                    42, 255u, 7, 3.14159, 31415.9, 0.0001, "\\r")
                + "\n" },
        Walked { "StarWidthAndPrecision",
            [] {
                Log::Debug("s", ": [%*d] [%-*d] [%*d] [%.*f] [%*.*f] [%s]", 6, 1, 6, 2, -6, 3, 2, 1.23456, 9, 1, 2.25,
                    "\t");
            },
            "[DEBUG] s"
                + Printf(": [%*d] [%-*d] [%*d] [%.*f] [%*.*f] [%s]", 6, 1, 6, 2, -6, 3, 2, 1.23456, 9, 1, 2.25, "\\t")
                + "\n" },
        Walked { "PointerCharacterPercent",
            [] { Log::Info("s", ": %p %p %c %% %f %s", ADDRESS, static_cast<void*>(nullptr), 'z', 0.5, "\x01"); },
            "[INFO] s" + Printf(": %p %p %c %% %f %s", ADDRESS, static_cast<void*>(nullptr), 'z', 0.5, "\\x01")
                + "\n" },
        Walked { "StringPaddingCountsEscapes", [] { Log::Info("s", ": [%6s] [%-6s] [%2s]", "a\n", "\t", "\n\n"); },
            "[INFO] s: [   a\\n] [\\t    ] [\\n\\n]\n" },
        Walked { "StringPrecisionCountsSourceBytes",
            [] { Log::Info("s", ": [%.3s] [%.*s] [%5.1s]", "a\nbcd", 1, "\n-", "\x7fz"); },
            "[INFO] s: [a\\nb] [\\n] [ \\x7f]\n" },
        Walked { "HugeNumberAndWidth", [] { Log::Info("s", ": %f %700d %s", 1e300, 5, "\n"); },
            "[INFO] s" + Printf(": %f %700d %s", 1e300, 5, "\\n") + "\n" }),
    [](const ::testing::TestParamInfo<Walked>& info) { return std::string(info.param.name); });

// Longer than one piece of the line: the escaped line still comes whole,
// with every control character of the long argument escaped.
TEST(LogEscapeLongLineTest, EscapesAcrossPieces)
{
    std::string text;
    std::string printed;
    for (int index = 0; index < 900; ++index) {
        text += "ab\n";
        printed += "ab\\n";
    }
    StderrCapture capture;
    Log::Error("void Long()", ": %s|%d", text.c_str(), 5);
    EXPECT_EQ("[ERROR] void Long(): " + printed + "|5\n", capture.Text());
}

} // namespace
