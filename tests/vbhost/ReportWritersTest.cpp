// SPDX-License-Identifier: MIT
// The trace and the JUnit report: what other tools read of a run.
#include "JunitWriter.h"
#include "TraceWriter.h"

#include "vornstbapi.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds one small run by hand and checks the text that the trace and JUnit writers make of it.
// Each step made here is a checked one that lasts 10 ms, with a detail that follows from whether
// it was met. The tests format a fresh run and search for fragments, so they pin the fields they
// name and leave the rest of the layout free.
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

// The steps are listed late one first, and the times interleave across the lists: step 5, report
// 10, event 20, step 30, sample 40.
RunData Data()
{
    RunData data;
    data.source = "t.vbs";
    data.version = "1.3";
    data.wallMs = 100.0;
    data.steps = { Step(30.0, 4, "play a -> 0", true), Step(5.0, 2, "new a url=sim://\"q\"\t -> 0", false) };
    data.events = { { 20.0, "a", "video resize", true } };
    data.reports = { { 10.0, VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_EVENT_NONE, 1.5, 0.0,
        "" } };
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
    // One check for a missing record is enough: npos is the largest size_t, so an earlier record
    // that was not found would break the chain of comparisons below.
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
    // The sample's duration is NaN, which JSON cannot express as a number.
    EXPECT_NE(std::string::npos, trace.find("\"duration\":null"));
    EXPECT_NE(std::string::npos,
        trace.find("\"previous\":\"stopped\",\"next\":\"initializing\",\"event\":\"no event\""));
    EXPECT_EQ(std::string::npos, trace.find("nan"));
}

TEST(JunitWriter, OneCasePerCheckWithFailuresAndSkips)
{
    // Three cases are the two checked steps plus the one skipped line given here.
    std::string report = JunitWriter::Format(Data(), { "t.vbs:9: expect-end a" });
    EXPECT_NE(std::string::npos, report.find("tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"1\""));
    EXPECT_NE(std::string::npos,
        report.find("<failure message=\"returned -1, expected 0\">t.vbs:2: new a url=sim://&quot;q&quot;\t "
                    "-&gt; 0: returned -1, expected 0</failure>"));
    EXPECT_NE(std::string::npos, report.find("name=\"t.vbs:9: expect-end a\" time=\"0.000\">\n      <skipped"));
    // The step runs from 30 to 40 ms, hence 0.010 seconds.
    EXPECT_NE(std::string::npos, report.find("name=\"t.vbs:4: play a -&gt; 0\" time=\"0.010\"/>"));
}

} // namespace
