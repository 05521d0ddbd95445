// SPDX-License-Identifier: MIT
// The trace and the JUnit report: what other tools read of a run.
#include "Display.h"
#include "JunitWriter.h"
#include "TraceWriter.h"
#include "WellFormed.h"

#include "vornstbapi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// A small made-up run is put through TraceWriter and JunitWriter, and their output is searched for
// exact pieces of text. Step and Data build that run, with records out of time order, characters
// that need escaping and a duration that is not a number. HostileData starts from the same run and
// puts one awkward name in many fields, after which both outputs must still parse. Display is
// tested apart, by writing to a temporary file and reading it back.
RunStep Step(double ms, int line, const std::string& text, bool met)
{
    RunStep step;
    step.startMs = ms;
    step.endMs = ms + 10.0;
    step.line = line;
    step.where = "t.vbs:" + std::to_string(line);
    step.text = text;
    step.checked = true;
    step.met = met;
    step.detail = met ? "ok" : "returned -1, expected 0";
    return step;
}

RunData Data()
{
    RunData data;
    data.source = "t.vbs";
    data.version = "1.3";
    data.wallMs = 100.0;
    // The step at 30 ms is stored before the one at 5 ms, so a writer that kept the stored order
    // would fail the order test. By time the run goes 5, 10, 20, 30, 40: step, report, event,
    // step, sample.
    data.steps = { Step(30.0, 4, "play a -> 0", true), Step(5.0, 2, "new a url=sim://\"q\"\t -> 0", false) };
    data.events = { { 20.0, "a", "video resize", true } };
    data.reports = { { 10.0, VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_EVENT_NONE, 1.5, 0.0,
        "" } };
    // JSON has no NaN, so the trace has to write this duration as null.
    data.samples = { { 40.0, "a", 1.0, std::nan("") } };
    return data;
}

TEST(TraceWriter, RecordsComeInTheOrderOfTheirTimes)
{
    std::string trace = TraceWriter::Format(Data());
    size_t newLine = trace.find("\"line\":2");
    size_t report = trace.find("\"kind\":\"report\"");
    size_t event = trace.find("\"kind\":\"event\"");
    size_t play = trace.find("\"line\":4");
    size_t sample = trace.find("\"kind\":\"position\"");
    // This one check covers all five searches. npos is the largest size_t, so any other missing
    // record makes the comparison in which it is the smaller side fail; only the last one would
    // pass unnoticed.
    ASSERT_NE(std::string::npos, sample);
    EXPECT_LT(newLine, report);
    EXPECT_LT(report, event);
    EXPECT_LT(event, play);
    EXPECT_LT(play, sample);
}

TEST(TraceWriter, WritesValidJsonForAnyText)
{
    std::string trace = TraceWriter::Format(Data());
    EXPECT_NE(std::string::npos, trace.find("\"text\":\"new a url=sim://\\\"q\\\"\\u0009 -> 0\""));
    EXPECT_NE(std::string::npos, trace.find("\"duration\":null"));
    EXPECT_NE(std::string::npos,
        trace.find("\"previous\":\"stopped\",\"next\":\"initializing\",\"event\":\"no event\""));
    EXPECT_EQ(std::string::npos, trace.find("nan"));
}

TEST(JunitWriter, OneCasePerCheckWithFailuresAndSkips)
{
    // Two checked steps and one line passed as not reached make three tests, of which one failed
    // and one is skipped.
    std::string report = JunitWriter::Format(Data(), { "t.vbs:9: expect-end a" });
    EXPECT_NE(std::string::npos, report.find("tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"1\""));
    EXPECT_NE(std::string::npos,
        report.find("<failure message=\"returned -1, expected 0\">t.vbs:2: new a url=sim://&quot;q&quot;\t "
                    "-&gt; 0: returned -1, expected 0</failure>"));
    EXPECT_NE(std::string::npos, report.find("name=\"t.vbs:9: expect-end a\" time=\"0.000\">\n      <skipped"));
    // 0.010 s is the 10 ms that Step puts between start and end.
    EXPECT_NE(std::string::npos, report.find("name=\"t.vbs:4: play a -&gt; 0\" time=\"0.010\"/>"));
}

// Names from a script or a command line may hold any bytes.
const struct {
    const char* what;
    // A std::string, since a plain literal would end at the NUL that one of the cases holds.
    std::string text;
    // A byte that is not valid UTF-8 becomes a backslash, x and two hex digits, and JSON then
    // doubles the backslash: byte ff is spelled \\xff in the trace. U+FFFE stays as it is here,
    // although XML 1.0 does not allow it, so the JUnit report must treat it differently.
    const char* inJson; // how the trace spells it
} HOSTILE[] = {
    { "a byte that is not UTF-8", "v\xffx", "v\\\\xffx" },
    { "a cut sequence", "v\xe2\x82", "v\\\\xe2\\\\x82" },
    { "an overlong slash", "\xc0\xaf", "\\\\xc0\\\\xaf" },
    { "a surrogate", "\xed\xa0\x80", "\\\\xed\\\\xa0\\\\x80" },
    { "U+FFFE", "\xef\xbf\xbe", "\xef\xbf\xbe" },
    { "escape sequences", "\x1b[1A\x1b[2K\r", "\\u001b[1A\\u001b[2K\\u000d" },
    { "a NUL inside", std::string("a\0b", 3), "a\\u0000b" },
    { "markup", "</testcase>&\"'<x", "</testcase>&\\\"'<x" },
    { "proper UTF-8", "caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93" },
};

// The indexes rely on Data giving at least two steps and one event.
RunData HostileData(const std::string& name)
{
    RunData data = Data();
    data.source = name + ".vbs";
    data.steps[0].text = "new " + name + " url=" + name;
    data.steps[0].element = name;
    data.steps[1].detail = "events of " + name;
    data.events[0].element = name;
    data.elements = { { name, name, 1.0, -1.0 } };
    return data;
}

TEST(ReportWriters, TraceAndJunitParseWhateverTheNames)
{
    for (const auto& hostile : HOSTILE) {
        SCOPED_TRACE(hostile.what);
        RunData data = HostileData(hostile.text);
        std::string trace = TraceWriter::Format(data);
        std::string why;
        EXPECT_TRUE(WellFormed::Json(trace, why)) << why << "\n" << trace;
        // The quotes on both sides make this match the whole value, not a part of it.
        EXPECT_NE(std::string::npos, trace.find(std::string("\"element\":\"") + hostile.inJson + "\""));
        std::string junit = JunitWriter::Format(data, { "t.vbs:9: expect-end " + hostile.text });
        EXPECT_TRUE(WellFormed::Xml(junit, why)) << why << "\n" << junit;
    }
}

TEST(Display, LinesShowControlCharactersEscaped)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(nullptr, out);
    Display display(out, false);
    // The NUL is added as a char, because the literal before it is read only up to its first NUL.
    display.Line(1.0, std::string("echo \x1b[1A\x1b[2Ksummary: all expectations met\r\n") + '\0' + " and on");
    ProgressSample sample;
    sample.element = "a\x1b[2K";
    display.Progress(2.0, { sample });
    // Going from writing to reading on one stream needs a reposition, which also flushes what was
    // written.
    std::rewind(out);
    char buffer[512];
    // Built with the count from fread, so a raw NUL in the output would show up in the comparison
    // instead of cutting the text short.
    std::string shown(buffer, std::fread(buffer, 1, sizeof(buffer), out));
    std::fclose(out);
    EXPECT_EQ("[   1.000] echo \\x1b[1A\\x1b[2Ksummary: all expectations met\\r\\n\\x00 and on\n"
              "[   2.000] a\\x1b[2K [????????????????????] 0:00/--:--\n",
        shown);
}

} // namespace
