// SPDX-License-Identifier: MIT
// The plug-in's own formatter must write what the C library writes, every
// %s argument escaped, for each message kind the plug-in uses, on its edge
// values and on random ones; and it must decline, leaving the line to the
// C library, wherever it could differ. Each case is checked twice: the
// formatter on its own (taken or declined as the row says) and the whole
// line through Log, which must match whichever path it took.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <random>
#include <string>

#include "StderrCapture.h"
#include "support/LineFormatter.h"
#include "support/Log.h"

namespace {

const size_t CAPACITY = 1000;

// The escaping rule, written out again: \n \r \t, \xHH for the other bytes
// below 0x20 and for 0x7f.
std::string Escape(const char* text)
{
    if (text == nullptr) {
        return "(null)";
    }
    std::string escaped;
    for (; *text != '\0'; ++text) {
        const unsigned char byte = static_cast<unsigned char>(*text);
        if (byte == '\n') {
            escaped += "\\n";
        } else if (byte == '\r') {
            escaped += "\\r";
        } else if (byte == '\t') {
            escaped += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", byte);
            escaped += hex;
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}

// The arguments as the C library is to print them: strings escaped first.
class EscapedArguments {
public:
    template <typename Value>
    Value Pass(Value value)
    {
        return value;
    }
    const char* Pass(const char* text)
    {
        m_Kept.push_back(Escape(text));
        return m_Kept.back().c_str();
    }

private:
    std::deque<std::string> m_Kept;
};

template <typename... Values>
std::string Printed(const char* format, Values... values)
{
    EscapedArguments escaped;
    char text[4096];
    snprintf(text, sizeof text, format, escaped.Pass(values)...);
    return text;
}

// The formatter's message, or nothing when it declined.
struct Formatted {
    bool taken;
    std::string text;
};

Formatted FormatWith(size_t capacity, const char* format, ...)
{
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    const int length = LineFormatter::Format(text, capacity, format, arguments);
    va_end(arguments);
    if (length < 0) {
        return Formatted { false, "" };
    }
    return Formatted { true, std::string(text, static_cast<size_t>(length)) };
}

enum Path { TAKEN, DECLINED };

template <typename... Values>
void ExpectLikeTheLibrary(Path path, const char* format, Values... values)
{
    const std::string expected = Printed(format, values...);
    const Formatted formatted = FormatWith(CAPACITY, format, values...);
    EXPECT_EQ(path == TAKEN, formatted.taken) << format;
    if (formatted.taken) {
        EXPECT_EQ(expected, formatted.text) << format;
    }
    StderrCapture capture;
    Log::Info("s", format, values...);
    EXPECT_EQ("[INFO] s" + expected + "\n", capture.Text()) << format;
}

struct Row {
    const char* name;
    std::function<void()> check;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class LineFormatterEdgeTest : public ::testing::TestWithParam<Row> {};

TEST_P(LineFormatterEdgeTest, WritesWhatTheLibraryWrites)
{
    GetParam().check();
}

int g_object = 0;
void* const ADDRESS = &g_object;
void* const ONE = reinterpret_cast<void*>(1);
void* const TOP = reinterpret_cast<void*>(UINTPTR_MAX);
const char* const NO_TEXT = nullptr;

// The rectangles of a display window, the pointers of instances and
// handles, the quoted strings of types, URLs and events, the counts, the
// banners and argument lines, the call-rate line.
INSTANTIATE_TEST_SUITE_P(MessageKinds, LineFormatterEdgeTest,
    ::testing::Values(
        Row { "RectanglesEdges",
            [] { ExpectLikeTheLibrary(TAKEN, ": %d/%d/%d/%d %d/%d/%d/%d", INT_MIN, INT_MAX, 0, -1, 1, 9, 10, -10); } },
        Row { "RectanglesScreen",
            [] {
                ExpectLikeTheLibrary(TAKEN, ": %d/%d/%d/%d %d/%d/%d/%d %p", 0, 0, 1920, 1080, 99, -100, 999999, 1000000,
                    ADDRESS);
            } },
        Row { "Pointers", [] { ExpectLikeTheLibrary(TAKEN, ": %p %p", ONE, TOP); } },
        Row { "PointerInText", [] { ExpectLikeTheLibrary(TAKEN, ": instance %p", ADDRESS); } },
        Row { "NullPointer", [] { ExpectLikeTheLibrary(DECLINED, ": %p", static_cast<void*>(nullptr)); } },
        Row { "QuotedStrings", [] { ExpectLikeTheLibrary(TAKEN, ": '%s' '%s' '%s'", "playing", "", "%s%d%n"); } },
        Row { "StringWithControls",
            [] { ExpectLikeTheLibrary(TAKEN, ": '%s' %p", "a\nb\r\t\x01\x1f\x7f\x80\xff\\", ADDRESS); } },
        Row { "NullString", [] { ExpectLikeTheLibrary(TAKEN, ": '%s'", NO_TEXT); } },
        Row { "TypeAndCount", [] { ExpectLikeTheLibrary(TAKEN, ": type '%s', %d codecs:", "video/mp4", 2); } },
        Row { "Versions", [] { ExpectLikeTheLibrary(TAKEN, ": Version used in browser: %i.%i", 0x7fffff, 255); } },
        Row { "Banner",
            [] {
                ExpectLikeTheLibrary(TAKEN, "%s\n",
                    "*****************************************************************");
            } },
        Row { "ArgumentLine",
            [] { ExpectLikeTheLibrary(TAKEN, "arg = %s val = %s\n", "src", "http://host/a b.mp4?x=1&y=%20"); } },
        // With one argument that the format does not take, ignored by both.
        Row { "NoConversion",
            [] { ExpectLikeTheLibrary(TAKEN, "************** PlaybackController::Destroy() ***\n%%\n", "unused"); } },
        Row { "Number", [] { ExpectLikeTheLibrary(TAKEN, ": %f", -999999999.25); } },
        Row { "NumberAtATie", [] { ExpectLikeTheLibrary(DECLINED, ": %f", 0.0000005); } },
        Row { "NumberTooBig", [] { ExpectLikeTheLibrary(DECLINED, ": %f", 1e9); } },
        Row { "CallRate",
            [] {
                ExpectLikeTheLibrary(TAKEN, "[CC] %s: %lld sec, %lld calls, %lld calls per sec\n", "GetPosition",
                    LLONG_MIN, LLONG_MAX, 0LL);
            } },
        Row { "Unsigned",
            [] { ExpectLikeTheLibrary(TAKEN, ": %u %lu %llu %ld", UINT_MAX, ULONG_MAX, ULLONG_MAX, LONG_MIN); } }),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Flags, widths, precisions and the conversions the plug-in does not use
// go to the C library, which must still be what comes out.
INSTANTIATE_TEST_SUITE_P(LeftToTheLibrary, LineFormatterEdgeTest,
    ::testing::Values(Row { "Width", [] { ExpectLikeTheLibrary(DECLINED, ": [%5d]", 42); } },
        Row { "Flag", [] { ExpectLikeTheLibrary(DECLINED, ": [%-d]", 42); } },
        Row { "Precision", [] { ExpectLikeTheLibrary(DECLINED, ": %.2f", 0.125); } },
        Row { "StringWidth", [] { ExpectLikeTheLibrary(DECLINED, ": [%8s]", "a\n"); } },
        Row { "Hex", [] { ExpectLikeTheLibrary(DECLINED, ": %x", 255u); } },
        Row { "Character", [] { ExpectLikeTheLibrary(DECLINED, ": %c", 'z'); } },
        Row { "Short", [] { ExpectLikeTheLibrary(DECLINED, ": %hd", static_cast<short>(-3)); } },
        Row { "Size", [] { ExpectLikeTheLibrary(DECLINED, ": %zu", static_cast<size_t>(12)); } },
        Row { "LongDouble", [] { ExpectLikeTheLibrary(DECLINED, ": %lf", 0.5); } },
        Row { "LaterConversion", [] { ExpectLikeTheLibrary(DECLINED, ": '%s' %d %e", "a", 1, 2.5); } }),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A message is taken only whole: one byte short of room, it is declined,
// also where the last piece is an escape or a number.
TEST(LineFormatterCapacityTest, TakesOnlyAWholeMessage)
{
    struct Case {
        const char* format;
        const char* text;
        int number;
        std::string expected;
    };
    const Case cases[] = { { "ab%s%d", "c", 45, "abc45" }, { "ab%s%d", "\n", 7, "ab\\n7" },
        { "%s%d", "\x01", -12, "\\x01-12" } };
    for (const Case& row : cases) {
        const Formatted exact = FormatWith(row.expected.size(), row.format, row.text, row.number);
        EXPECT_TRUE(exact.taken) << row.expected;
        EXPECT_EQ(row.expected, exact.text);
        EXPECT_FALSE(FormatWith(row.expected.size() - 1, row.format, row.text, row.number).taken) << row.expected;
    }
}

// Random values, many at once in one capture: integers of every size,
// pointers, numbers across the range that the formatter takes, strings of
// every byte.
class LineFormatterRandomTest : public ::testing::Test {
protected:
    LineFormatterRandomTest()
        : m_Random(20261223)
    {
    }

    template <typename... Values>
    void Write(const char* format, Values... values)
    {
        const std::string expected = Printed(format, values...);
        const Formatted formatted = FormatWith(CAPACITY, format, values...);
        if (formatted.taken) {
            ++m_Taken;
            EXPECT_EQ(expected, formatted.text) << format;
        }
        m_Expected += "[DEBUG] r" + expected + "\n";
        Log::Debug("r", format, values...);
    }

    int Integer()
    {
        std::uniform_int_distribution<int> bits(0, 31);
        return static_cast<int>(m_Random() >> bits(m_Random));
    }

    long long LongInteger()
    {
        std::uniform_int_distribution<int> bits(0, 63);
        return static_cast<long long>(m_Random() >> bits(m_Random));
    }

    void* Pointer()
    {
        std::uniform_int_distribution<int> bits(0, 63);
        return reinterpret_cast<void*>(static_cast<uintptr_t>(m_Random() >> bits(m_Random)) | 1u);
    }

    double Number()
    {
        std::uniform_real_distribution<double> exponent(-7.0, 9.0);
        const double magnitude = std::pow(10.0, exponent(m_Random));
        return m_Random() % 2 == 0 ? magnitude : -magnitude;
    }

    std::string Text()
    {
        std::uniform_int_distribution<int> length(0, 40);
        std::uniform_int_distribution<int> byte(1, 255);
        std::string text(static_cast<size_t>(length(m_Random)), ' ');
        for (char& c : text) {
            c = static_cast<char>(byte(m_Random));
        }
        return text;
    }

    std::mt19937_64 m_Random;
    std::string m_Expected;
    int m_Taken = 0;
};

TEST_F(LineFormatterRandomTest, WritesWhatTheLibraryWrites)
{
    const int rounds = 3000;
    StderrCapture capture;
    for (int round = 0; round < rounds; ++round) {
        Write(": %d/%d/%d/%d %d/%d/%d/%d %p", Integer(), Integer(), Integer(), Integer(), Integer(), Integer(),
            Integer(), Integer(), Pointer());
        Write(": '%s' %p", Text().c_str(), Pointer());
        Write("arg = %s val = %s\n", Text().c_str(), Text().c_str());
        Write(": %i %u %ld %lld %llu", Integer(), static_cast<unsigned>(Integer()), static_cast<long>(LongInteger()),
            LongInteger(), static_cast<unsigned long long>(LongInteger()));
        Write(": %f", Number());
    }
    EXPECT_EQ(m_Expected, capture.Text());
    // Only a %f near a rounding tie goes to the C library.
    EXPECT_LT(5 * rounds - rounds / 100, m_Taken);
}

} // namespace
