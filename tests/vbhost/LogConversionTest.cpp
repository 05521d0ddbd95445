// SPDX-License-Identifier: MIT
// What vbhost makes of a log: the scenario of replay --script, which must
// run on the simulator, and the run record that the timeline page is drawn
// from, on an axis of time or of lines.
#include "LogScript.h"
#include "LogTimeline.h"
#include "Script.h"
#include "TimelineWriter.h"

#include "ovb_backend.h"
#include "vornstbapi.h"

#include <gtest/gtest.h>

namespace {

FieldItem Item(FieldKind kind, int line, double seconds, const std::string& element)
{
    FieldItem item;
    item.kind = kind;
    item.line = line;
    item.seconds = seconds;
    item.element = element;
    return item;
}

FieldItem Call(int line, double seconds, const std::string& call, const std::string& element)
{
    FieldItem item = Item(FieldKind::Call, line, seconds, element);
    item.call = call;
    return item;
}

FieldItem Event(int line, double seconds, const std::string& element, int type, bool during = false)
{
    FieldItem item = Item(FieldKind::Event, line, seconds, element);
    item.type = type;
    item.duringCall = during;
    return item;
}

// A box's log: an element of an http URL that plays, seeks and ends.
FieldLog BoxLog(bool timed)
{
    FieldLog log;
    log.timed = timed;
    log.lines = 40;
    FieldElement element;
    element.name = "v1";
    element.url = "http://cdn/film.mp4?duration=90&token=a#b";
    element.createdLine = 3;
    element.destroyedLine = 30;
    log.elements.push_back(element);
    FieldItem made = Call(3, timed ? 0.5 : -1.0, "new", "v1");
    made.arguments = { { "url", element.url }, { "autoplay", "yes" } };
    log.items.push_back(made);
    log.items.push_back(Event(5, timed ? 0.5 : -1.0, "v1", OVB_EVENT_VIDEO_RESIZE, true));
    log.items.push_back(Call(8, timed ? 1.0 : -1.0, "play", "v1"));
    FieldItem report = Item(FieldKind::Report, 9, timed ? 1.1 : -1.0, "");
    report.previous = VORNSTBAPI_STATE_STOPPED;
    report.next = VORNSTBAPI_STATE_INITIALIZING;
    report.event = VORNSTBAPI_EVENT_NONE;
    log.items.push_back(report);
    log.items.push_back(Event(12, timed ? 1.5 : -1.0, "v1", OVB_EVENT_SEEK_COMPLETE));
    FieldItem seek = Call(14, timed ? 4.0 : -1.0, "seek", "v1");
    seek.numbers = { 15.5 };
    log.items.push_back(seek);
    FieldItem error = Item(FieldKind::Error, 20, timed ? 5.0 : -1.0, "");
    error.text = "void PlaybackController::PlaybackEventCallback(...): player reported 'error media read failed' "
                 "for 'http://cdn/film.mp4?duration=90&token=a#b'";
    log.items.push_back(error);
    log.items.push_back(Call(30, timed ? 6.0 : -1.0, "destroy", "v1"));
    return log;
}

TEST(LogScript, WritesAScenarioThatRunsOnTheSimulator)
{
    for (bool timed : { false, true }) {
        const std::string script = LogScript::Format(BoxLog(timed), "box.log");
        std::vector<ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(Script::Parse(script, "out.vbs", commands, error)) << error << "\n" << script;
        EXPECT_NE(script.find("# v1 played http://cdn/film.mp4?duration=90&token=a#b on the box\n"), std::string::npos);
        EXPECT_NE(script.find("new v1 url=sim://v1?duration=90 autoplay=yes   # line 3\n"), std::string::npos)
            << script;
        EXPECT_NE(script.find("expect-event v1 video-resize within 0"), std::string::npos);
        EXPECT_NE(script.find("expect-event v1 seek-complete within 5000   # line 12\n"), std::string::npos);
        EXPECT_NE(script.find("seek v1 15.5   # line 14\n"), std::string::npos);
        // The waits are the box's: from the seek complete at 1.5 s to the seek at 4 s.
        EXPECT_EQ(script.find("wait 2500\nseek v1") != std::string::npos, timed) << script;
        EXPECT_EQ(script.find("no times") != std::string::npos, !timed);
    }
}

// The browser may pass any number, and a log of another build or a
// damaged one any text: what a script cannot take is written as the
// nearest value it takes, with a line saying so; every other number as
// the log has it, to its last digit.
TEST(LogScript, WritesValuesBeyondAScriptsBoundsAsTheNearestItTakes)
{
    FieldLog log = BoxLog(true);
    FieldItem rate = Call(15, 4.5, "rate", "v1");
    rate.numbers = { 4.2e21 };
    FieldItem rect = Call(16, 4.6, "rect", "v1");
    rect.numbers = { 99999999999.0, -99999999999.0, 640.4, 1234567, 99999999999.0, -99999999999.0, 640.4, 1234567 };
    FieldItem volume = Call(17, 4.7, "volume", "v1");
    volume.numbers = { 0.123456 };
    log.items.insert(log.items.end() - 1, { rate, rect, volume });
    const std::string script = LogScript::Format(log, "box.log");
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(Script::Parse(script, "out.vbs", commands, error)) << error << "\n" << script;
    const std::string nearest = ": a value beyond what a script takes, written as the nearest it takes\n";
    EXPECT_NE(script.find("# line 15" + nearest + "rate v1 1000000000   # line 15\n"), std::string::npos) << script;
    EXPECT_NE(script.find("# line 16" + nearest + "rect v1 2147483647 -2147483648 640 1234567   # line 16\n"),
        std::string::npos)
        << script;
    EXPECT_NE(script.find("wait 100\nvolume v1 0.123456   # line 17\n"), std::string::npos) << script;
}

TEST(LogTimeline, DrawsTheLogOnAnAxisOfTimeOrOfLines)
{
    const struct {
        bool timed;
        double seekMs;
    } CASES[] = { { true, 4000.0 }, { false, 14000.0 } };
    for (const auto& row : CASES) {
        const RunData data = LogTimeline::Data(BoxLog(row.timed), "box.log", "1.0");
        ASSERT_EQ(data.elements.size(), 1u);
        EXPECT_EQ(data.elements[0].destroyedMs, row.timed ? 6000.0 : 30000.0);
        const RunStep* seek = nullptr;
        const RunStep* error = nullptr;
        for (const RunStep& step : data.steps) {
            seek = step.text == "seek v1 15.5" ? &step : seek;
            error = step.text.compare(0, 8, "[ERROR] ") == 0 ? &step : error;
        }
        ASSERT_NE(seek, nullptr);
        EXPECT_EQ(seek->startMs, row.seekMs);
        EXPECT_EQ(seek->where, "box.log:14");
        ASSERT_NE(error, nullptr);
        EXPECT_FALSE(error->met);
        EXPECT_EQ(error->element, "v1");
        ASSERT_EQ(data.owners.size(), 2u);
        EXPECT_EQ(data.owners[1].element, "");
        ASSERT_EQ(data.reports.size(), 1u);
        EXPECT_EQ(data.reports[0].owner, "v1");
        const std::string page = TimelineWriter::Format(data);
        EXPECT_EQ(page.find("the axis is the order of its lines") != std::string::npos, !row.timed);
        // Lines are no time: the page does not say they took seconds.
        EXPECT_EQ(page.find(" wall time, ") != std::string::npos, row.timed);
        EXPECT_EQ(page.find(">line 14</td>") != std::string::npos, !row.timed);
        EXPECT_EQ(page.find(">4.000 s</td>") != std::string::npos, row.timed);
        // The log's own [ERROR] line is on the page's lane of them.
        ASSERT_EQ(data.errors.size(), 1u);
        EXPECT_EQ(data.errors[0].ms, error->startMs);
        EXPECT_EQ(page.find("went straight to standard error"), std::string::npos);
        EXPECT_NE(page.find("data-element=\"v1\""), std::string::npos);
    }
}

} // namespace
