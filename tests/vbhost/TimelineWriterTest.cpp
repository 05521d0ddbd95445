// SPDX-License-Identifier: MIT
// The timeline page: the hand-over where it happened, marks merged where
// they crowd, and a page that stays small and labelled for a long run.
#include "TimelineWriter.h"

#include "vornstbapi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>

namespace {

// Merging and thinning assume a plot of this many pixels.
const double PLOT = 700.0;

// The search resumes one character after the start of a match, so overlapping matches would be
// counted too.
size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The x of the first owner band that holds `attributes`, in percent of
// the plot's width.
double XOf(const std::string& page, const std::string& attributes)
{
    std::smatch match;
    std::regex tag("<rect class=\"owner mark\" x=\"([0-9.]+)%\"[^>]*" + attributes);
    EXPECT_TRUE(std::regex_search(page, match, tag)) << attributes;
    return match.empty() ? -1.0 : std::atof(match[1].str().c_str());
}

RunReport Report(double ms, int previous, int next)
{
    RunReport report;
    report.ms = ms;
    report.previous = previous;
    report.next = next;
    return report;
}

RunData TwoElements()
{
    RunData data;
    data.source = "demo.vbs";
    data.wallMs = 10000.0;
    // An end of -1 means the element was not destroyed, and its life is drawn to the end of the
    // run.
    data.elements = { { "first", "sim://a", 0.0, 9000.0 }, { "second", "sim://b", 0.0, -1.0 } };
    // The empty name means that nobody owns the player from 9.5 s on.
    data.owners = { { 1000.0, "first" }, { 4000.0, "second" }, { 9500.0, "" } };
    // No report leaves the last playing state, so the band that starts at 4.1 s has to be closed
    // by the loss of the owner at 9.5 s.
    data.reports = { Report(0.0, 0, VORNSTBAPI_STATE_STOPPED),
        Report(1000.0, VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_PLAYING),
        Report(4000.0, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_STOPPED),
        Report(4100.0, VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_PLAYING) };
    data.events = { { 1200.0, "first", "seek complete", false }, { 4300.0, "second", "seek complete", false } };
    RunStep failed;
    failed.expectation = true;
    failed.startMs = 5000.0;
    failed.endMs = 6000.0;
    failed.line = 31;
    failed.where = "demo.vbs:31";
    failed.text = "expect-player volume == 50 within 1000";
    failed.element = "second";
    failed.checked = true;
    failed.met = false;
    failed.detail = "player volume was 80";
    data.steps = { failed };
    return data;
}

TEST(TimelineWriter, DrawsTheHandOverWhereItHappened)
{
    std::string page = TimelineWriter::Format(TwoElements());
    EXPECT_NEAR(10.0, XOf(page, "data-element=\"first\""), 0.001);
    EXPECT_NEAR(40.0, XOf(page, "data-element=\"second\""), 0.001);
    EXPECT_NE(std::string::npos, page.find("<g class=\"handover\" data-element=\"second\" data-ms=\"4000.000\">"));
    EXPECT_NE(std::string::npos, page.find("<g class=\"lane element\" data-element=\"first\">"));
    EXPECT_NE(std::string::npos, page.find("<g class=\"lane element\" data-element=\"second\">"));
    // The player's playing band from 4.1 s is second's, not first's.
    EXPECT_NE(std::string::npos,
        page.find("data-start-ms=\"4100.000\" data-end-ms=\"9500.000\" data-state=\"playing\" "
                  "data-element=\"second\""));
    EXPECT_EQ(std::string::npos, page.find("data-state=\"playing\" data-element=\"first\"><title>playing: 4.1"));
}

TEST(TimelineWriter, ShowsAFailedExpectationInRedWithItsLine)
{
    std::string page = TimelineWriter::Format(TwoElements());
    // The mark stands at the end of the step, 6000 ms, when the expectation had run out, and not
    // at its start.
    EXPECT_NE(std::string::npos,
        page.find("<g class=\"failure\" data-line=\"31\" data-ms=\"6000.000\">"
                  "<title>demo.vbs:31: expect-player volume == 50 within 1000: player "
                  "volume was 80</title>"));
    EXPECT_NE(std::string::npos, page.find("\u2717 line 31"));
    EXPECT_NE(std::string::npos, page.find("<table class=\"failures\">"));
}

TEST(TimelineWriter, NeedsNothingFromTheNetwork)
{
    std::string page = TimelineWriter::Format(TwoElements());
    EXPECT_EQ(std::string::npos, page.find("<script"));
    // This rules out even an SVG namespace attribute, whose value is such an address.
    EXPECT_EQ(std::string::npos, page.find("http:"));
    EXPECT_EQ(std::string::npos, page.find("https:"));
    EXPECT_EQ(std::string::npos, page.find("@import"));
}

// A name made again after its destroy has one lane with both lives, and an
// event after a destroy shows in that lane, marked.
TEST(TimelineWriter, OneLaneForEveryLifeOfAName)
{
    RunData data = TwoElements();
    data.elements.push_back({ "first", "sim://a", 9500.0, -1.0 });
    // At 9.2 s the first life has ended at 9.0 and the next one begins at 9.5, so the event falls
    // between the two.
    data.events.push_back({ 9200.0, "first (destroyed)", "playback end", false });
    std::string page = TimelineWriter::Format(data);
    EXPECT_EQ(2u, Count(page, "<g class=\"lane element\""));
    // Two lives belong to first and one to second.
    EXPECT_EQ(3u, Count(page, "class=\"life\""));
    EXPECT_NE(std::string::npos, page.find("class=\"life\" data-start-ms=\"9500.000\" data-end-ms=\"10000.000\""));
    EXPECT_NE(std::string::npos, page.find("9.200 s playback end after the element&#39;s destroy"));
}

TEST(TimelineWriter, EscapesWhatTheScriptWrote)
{
    RunData data = TwoElements();
    // The owners keep the old name, so the new one gets into the page through the element and its
    // event.
    data.elements[0].name = "<b>&x";
    data.events[0].element = "<b>&x";
    std::string page = TimelineWriter::Format(data);
    EXPECT_EQ(std::string::npos, page.find("<b>&x"));
    EXPECT_NE(std::string::npos, page.find("&lt;b&gt;&amp;x"));
}

// Thirty minutes, ten elements, an event every 100 ms on each: the marks
// merge into at most one per few pixels, every merged mark says how many
// it holds, and the axis keeps a readable number of ticks.
TEST(TimelineWriter, StaysReadableForALongRunWithManyElements)
{
    RunData data;
    data.source = "soak.vbs";
    data.wallMs = 30 * 60 * 1000.0;
    const int EVENTS = 18000;
    for (int element = 0; element < 10; ++element) {
        std::string name = "e" + std::to_string(element);
        data.elements.push_back({ name, "sim://clip", 0.0, -1.0 });
        data.owners.push_back({ element * 180000.0, name });
        for (int index = 0; index < EVENTS; ++index)
            data.events.push_back({ index * 100.0, name, "progress", false });
        data.events.push_back({ 900000.0, name, "seek complete", false });
        for (int index = 0; index < EVENTS; ++index)
            data.samples.push_back({ index * 100.0, name, index / 10.0, 1800.0 });
    }
    std::string page = TimelineWriter::Format(data);
    size_t marks = Count(page, "<g class=\"event");
    EXPECT_LE(marks, 10 * static_cast<size_t>(PLOT / 5.0 + 1));
    EXPECT_GE(marks, 10u * static_cast<size_t>(PLOT / 5.0 * 0.7));
    std::smatch count;
    ASSERT_TRUE(std::regex_search(page, count, std::regex("data-count=\"([0-9]+)\"")));
    EXPECT_GT(std::atoi(count[1].str().c_str()), 1);
    size_t ticks = Count(page, "<g class=\"tick\">");
    EXPECT_GE(ticks, 6u);
    EXPECT_LE(ticks, 20u);
    EXPECT_NE(std::string::npos, page.find(">10:00</text>"));
    EXPECT_EQ(10u, Count(page, "<g class=\"lane element\""));
    // The stream of progress is left to the tooltips; the rare event keeps its label.
    EXPECT_EQ(0u, Count(page, ">progress"));
    EXPECT_EQ(10u, Count(page, ">seek complete +"));
    EXPECT_LT(page.size(), 4u * 1024 * 1024);
}

// A log's times may span anything its clock can write: a run of a day, of
// years, of centuries (two dates far apart), or no sane length at all. The
// axis keeps a readable number of ticks and labels them in whole hours.
TEST(TimelineWriter, AxisOfAnyLengthHasAFewTicks)
{
    const double HOUR = 3600.0 * 1000.0;
    struct Case {
        double wallMs;
        const char* label; // one tick's label, or nothing
    };
    const Case CASES[] = {
        { 30 * HOUR, ">24:00:00</text>" },
        { 400 * 24 * HOUR, nullptr },
        { 3e14, ">24000000:00:00</text>" }, // 2.8e11 s, beyond a 32-bit count of seconds
        { 1e300, nullptr },
        { HUGE_VAL, nullptr },
    };
    for (const Case& test : CASES) {
        RunData data = TwoElements();
        data.wallMs = test.wallMs;
        std::string page = TimelineWriter::Format(data);
        size_t ticks = Count(page, "<g class=\"tick\">");
        EXPECT_GE(ticks, 1u) << test.wallMs;
        EXPECT_LE(ticks, 20u) << test.wallMs;
        EXPECT_NE(std::string::npos, page.find("</html>")) << test.wallMs;
        if (test.label != nullptr) {
            EXPECT_NE(std::string::npos, page.find(test.label)) << test.wallMs << "\n" << page;
        }
    }
}

TEST(TimelineWriter, TicksOfAShortRunAreTenthsOfASecond)
{
    RunData data = TwoElements();
    // The elements and reports now reach past the end of the run, but only the axis is checked
    // here. 1.4 is the last multiple of 0.2 before 1.5.
    data.wallMs = 1500.0;
    std::string page = TimelineWriter::Format(data);
    EXPECT_NE(std::string::npos, page.find(">0.2 s</text>"));
    EXPECT_NE(std::string::npos, page.find(">1.4 s</text>"));
}

// The page takes the window's width: no fixed width anywhere, and every
// position across the plot is a percentage.
TEST(TimelineWriter, FitsTheWindowsWidth)
{
    std::string page = TimelineWriter::Format(TwoElements());
    EXPECT_TRUE(
        std::regex_search(page, std::regex("svg\\.timeline\\{display:block;width:calc\\(100% - 160(\\.0)?px\\)")));
    EXPECT_EQ(std::string::npos, page.find("<svg class=\"timeline\" width="));
    EXPECT_EQ(std::string::npos, page.find("viewBox=\"0 0 1600"));
    std::smatch match;
    EXPECT_FALSE(std::regex_search(page, match, std::regex(" (x|x1|x2)=\"[1-9][0-9]*(\\.[0-9]+)?\"")))
        << "a position in pixels: " << match.str();
}

// Each command shows its value, also where marks merge (in the tooltip);
// a URL keeps its beginning and its end.
TEST(TimelineWriter, CommandsShowTheirValuesAndUrlsTheirEnds)
{
    RunData data = TwoElements();
    auto step = [](double ms, const std::string& text) {
        RunStep step;
        step.startMs = ms;
        step.endMs = ms;
        step.line = 40;
        step.where = "demo.vbs:40";
        step.text = text;
        step.element = "second";
        step.hasResult = true;
        return step;
    };
    data.steps = { step(5000.0, "seek second 15 -> 0"), step(7000.0, "rect second 100 50 640 360 -> 0"),
        step(7001.0, "volume second 0.5 -> 0"), step(500.0, "new second url=sim://b -> 0") };
    data.elements[1].url = "http://media.example/very/long/path/to/the-feature-film.mp4";
    std::string page = TimelineWriter::Format(data);
    EXPECT_NE(std::string::npos, page.find(">seek 15 \u2192 0</text>"));
    EXPECT_NE(std::string::npos, page.find(">rect 100 50 640 360 \u2192 0 +1</text>"));
    EXPECT_NE(std::string::npos, page.find("demo.vbs:40: volume second 0.5 -&gt; 0"));
    EXPECT_NE(std::string::npos, page.find(">new \u2192 0</text>"));
    EXPECT_NE(std::string::npos, page.find(">http://med\u2026re-film.mp4<title>"));
}

// The player library's calls and the plug-in's [ERROR] lines have lanes of
// their own; a run that could not see them says so instead of showing none.
TEST(TimelineWriter, CallsAndErrorLinesHaveLanes)
{
    RunData data = TwoElements();
    std::string unseen = TimelineWriter::Format(data);
    EXPECT_NE(std::string::npos, unseen.find("not recorded: only the simulator tells vbhost of the calls"));
    EXPECT_NE(std::string::npos, unseen.find("not recorded: the plug-in&#39;s lines went straight to standard error"));

    data.callsSeen = true;
    data.errorsSeen = true;
    std::string none = TimelineWriter::Format(data);
    EXPECT_EQ(2u, Count(none, ">none</text>"));
    EXPECT_EQ(std::string::npos, none.find("not recorded"));
    data.calls = { { 1000.0, "play('sim://a')", 0 }, { 6000.0, "setVolume(50)", 6 } };
    data.errors = { { 7000.0, "[ERROR] void f(): player reported 'error media open failed' for 'sim://b'" } };
    std::string page = TimelineWriter::Format(data);
    EXPECT_EQ(std::string::npos, page.find("not recorded"));
    EXPECT_NE(std::string::npos,
        page.find("<g class=\"call\" data-ms=\"1000.000\" data-count=\"1\" "
                  "data-call=\"play(&#39;sim://a&#39;) = 0\">"));
    EXPECT_NE(std::string::npos, page.find("<g class=\"call failed\" data-ms=\"6000.000\""));
    EXPECT_NE(std::string::npos, page.find("<g class=\"logerror\" data-ms=\"7000.000\""));
    EXPECT_NE(std::string::npos, page.find(">player reported &#39;er\u2026ailed&#39; for &#39;sim://b&#39;</text>"));
    EXPECT_NE(std::string::npos,
        page.find("<title>7.000 s [ERROR] void f(): player reported &#39;error media open failed&#39; for "
                  "&#39;sim://b&#39;</title>"));
}

TEST(TimelineWriter, ListsEveryScriptLineWithItsResult)
{
    RunData data = TwoElements();
    RunStep command;
    command.startMs = 1000.0;
    command.line = 14;
    command.where = "demo.vbs:14";
    command.text = "play first -> 0";
    command.checked = true;
    command.detail = "ok";
    RunStep wait;
    wait.line = 15;
    wait.where = "demo.vbs:15";
    wait.text = "wait 100";
    data.steps.insert(data.steps.begin(), { command, wait });
    std::string page = TimelineWriter::Format(data);
    std::smatch rows;
    ASSERT_TRUE(std::regex_search(page, rows, std::regex("<table class=\"lines\">[^]*?</table>")));
    EXPECT_EQ(3u, Count(rows.str(), "<tr class="));
    EXPECT_NE(std::string::npos,
        rows.str().find("<tr class=\"met\" data-line=\"14\"><td>1.000 s</td><td>demo.vbs:14</td><td>play first "
                        "-&gt; 0</td><td>ok</td><td>met</td></tr>"));
    EXPECT_NE(std::string::npos, rows.str().find("<tr class=\"ran\" data-line=\"15\">"));
    EXPECT_NE(std::string::npos, rows.str().find("<tr class=\"failed\" data-line=\"31\">"));
}

} // namespace
