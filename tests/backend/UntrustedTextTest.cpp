// SPDX-License-Identifier: MIT
// Strings that the browser hands the plug-in (media types, codecs,
// argument names and values, URLs) reach diagnostic lines. A control
// character in one of them must not end the line and start a forged one:
// it is printed escaped, and every other byte as it came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BackendTest.h"
#include "StderrCapture.h"
#include "TestElement.h"

namespace {

const char* const CAN_PLAY_TYPE = "int VideoCanPlayType(const char*, int, const char**)";
const char* const SUPPORTED_MIMETYPE = "bool SupportedMimetype(const char*)";
const char* const NEW = "int g_new(OVB_t*, int, char**, char**, int)";
const char* const FORGED = "\n[ERROR] int g_play(OVB_t*): forged";
const char* const FORGED_ESCAPED = "\\n[ERROR] int g_play(OVB_t*): forged";

class UntrustedTextTest : public BackendTest {
protected:
    // Every line of the capture begins with a level tag of the plug-in or is
    // one of its bare lines; none begins with the forged text.
    void ExpectNoForgedLine(const StderrCapture& capture)
    {
        for (const std::string& line : capture.Lines()) {
            EXPECT_NE(0u, line.find("[ERROR] int g_play(OVB_t*): forged")) << line;
            EXPECT_EQ('\n', line.back()) << line;
        }
    }
};

struct TypeCase {
    const char* name;
    std::string type;
    std::string printed;
    int result;
};

void PrintTo(const TypeCase& row, std::ostream* out)
{
    *out << row.name;
}

class UntrustedTypeTest : public UntrustedTextTest, public ::testing::WithParamInterface<TypeCase> {};

// The answer is the one the raw type gives: the type is compared as it
// came, only its printing changes.
TEST_P(UntrustedTypeTest, TypeAndCodecArePrintedEscaped)
{
    const char* codecs[] = { GetParam().type.c_str() };
    StderrCapture capture;
    EXPECT_EQ(GetParam().result, VideoCanPlayType(GetParam().type.c_str(), 1, codecs));
    const std::string& printed = GetParam().printed;
    EXPECT_EQ(Line("[INFO]", CAN_PLAY_TYPE, ": type '" + printed + "', 1 codecs:")
            + Line("[INFO]", CAN_PLAY_TYPE, ": \t'" + printed + "'")
            + Line("[DEBUG]", SUPPORTED_MIMETYPE, ": '" + printed + "'")
            + Line("[INFO]", CAN_PLAY_TYPE, GetParam().result == 0 ? ": yes" : ": no"),
        capture.Text());
    ExpectNoForgedLine(capture);
}

INSTANTIATE_TEST_SUITE_P(Types, UntrustedTypeTest,
    ::testing::Values(
        TypeCase { "ForgedLine", std::string("video/ogg") + FORGED, std::string("video/ogg") + FORGED_ESCAPED, -1 },
        TypeCase { "SupportedPrefixWithNewline", "video/mp4\n", "video/mp4\\n", 0 },
        TypeCase { "CarriageReturnAndTab", "audio/mp3\r\t", "audio/mp3\\r\\t", -1 },
        TypeCase { "OtherControlBytes", std::string("a\x01") + '\x1b' + "[2Kb\x1f\x7f", "a\\x01\\x1b[2Kb\\x1f\\x7f",
            -1 },
        TypeCase { "BackslashAndHighBytesUnchanged", "video/\\n\xc3\xa9\xff", "video/\\n\xc3\xa9\xff", -1 }),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// The argument lines of g_new show the names and values escaped; the URL
// itself reaches the player byte for byte, and the lines that carry it on
// the way show it escaped too.
TEST_F(UntrustedTextTest, ArgumentsAndUrlArePrintedEscaped)
{
    const std::string url = std::string("http://media/clip.mp4") + FORGED;
    const std::string printedUrl = std::string("http://media/clip.mp4") + FORGED_ESCAPED;
    TestElement element(m_Table);
    StderrCapture capture;
    ASSERT_EQ(0, element.New({ { "url\r", "x" }, { "url", url } }));
    ASSERT_EQ(0, m_Table.play(element.Handle()));
    const std::vector<std::string> arguments = capture.LinesWith("arg = ");
    EXPECT_EQ(std::vector<std::string>({ "arg = url\\r val = x\n", "arg = url val = " + printedUrl + "\n" }),
        arguments);
    EXPECT_EQ(1u, capture.LinesWith(Line("[DEBUG]", NEW, ": \t'url\\r' 'x'")).size());
    EXPECT_EQ(1u, capture.LinesWith(Line("[DEBUG]", NEW, ": \t'url' '" + printedUrl + "'")).size());
    EXPECT_EQ(1u,
        capture
            .LinesWith(Line("[INFO]", "virtual void PlaybackController::SetPlaybackUrl(std::string)",
                ": '" + printedUrl + "'"))
            .size());
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_play(\"" + url + "\")" }), Player().CallsTo("vornstbapi_play"));
    for (const std::string& line : capture.LinesWith("clip.mp4")) {
        EXPECT_NE(std::string::npos, line.find(printedUrl)) << line;
    }
    ExpectNoForgedLine(capture);
}

} // namespace
