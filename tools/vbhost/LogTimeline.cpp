// SPDX-License-Identifier: MIT
#include "LogTimeline.h"

#include "EventLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// As short as it can be and still read back as the same number: a log's
// "12.345678" stays that, a rectangle's 2147483647 stays whole.
std::string Number(double value)
{
    // Enough for the longest "%.17g" text, 24 characters with sign and exponent, and its end.
    char text[32];
    std::snprintf(text, sizeof(text), "%.15g", value);
    // 15 digits keep 0.1 as "0.1", but they lose the end of a sum such as 0.1 + 0.2, which needs
    // all 17: "0.30000000000000004". 17 digits are enough for any finite double.
    if (std::strtod(text, nullptr) != value)
        std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

double Seconds(const FieldLog& log, const FieldItem& item)
{
    return log.timed && item.seconds >= 0.0 ? item.seconds : static_cast<double>(item.line);
}

// Without times a line counts as a second, so that the axis' ticks read
// as line numbers.
double Ms(const FieldLog& log, const FieldItem& item)
{
    return 1000.0 * Seconds(log, item);
}

// The element of an [ERROR] line: the one whose URL it names, if any.
std::string ElementNamed(const FieldLog& log, const std::string& text)
{
    for (const FieldElement& element : log.elements) {
        // The quotes are part of the search, so that a URL does not match inside a longer one. An
        // empty URL is passed over, as it would match any '' in the text. Of several elements with
        // the same URL the first gets the error.
        if (!element.url.empty() && text.find("'" + element.url + "'") != std::string::npos)
            return element.name;
    }
    return "";
}

} // namespace

// LogScript builds its script lines with this as well, so a change to the order or the spacing
// here changes the scripts, not just the page's text.
std::string LogTimeline::CallText(const FieldItem& call)
{
    std::string text = call.call;
    if (!call.element.empty())
        text += " " + call.element;
    for (const auto& argument : call.arguments)
        text += " " + argument.first + "=" + argument.second;
    for (const std::string& word : call.words)
        text += " " + word;
    // A rectangle given twice alike is written once, as a script has it.
    size_t numbers = call.call == "rect" && call.numbers.size() == 8
            && std::equal(call.numbers.begin(), call.numbers.begin() + 4, call.numbers.begin() + 4)
        ? 4
        : call.numbers.size();
    // With the count at 4 the second rectangle is left out: "rect v1 0 0 1280 720" stands for the
    // eight numbers 0 0 1280 720 0 0 1280 720.
    for (size_t index = 0; index < numbers; ++index)
        text += " " + Number(call.numbers[index]);
    return text;
}

// One pass over the items fills the steps, reports, events, errors and owners in the log's order;
// a second one then looks up the times of each element's lane.
RunData LogTimeline::Data(const FieldLog& log, const std::string& source, const std::string& version)
{
    RunData data;
    data.source = source;
    data.version = version;
    data.startedAt = log.timed ? "at the log's first time" : "at the log's first line";
    data.axis = log.timed ? "" : "the log has no times: the axis is the order of its lines, one second to a line";
    data.axisLines = log.timed ? 0 : log.lines;
    data.callsUnseen = "not in the log: the plug-in writes no line for each call into the player library";
    data.errorsSeen = true;
    std::string owner;
    double lastMs = 0.0;
    for (const FieldItem& item : log.items) {
        const double ms = Ms(log, item);
        // The largest time so far, not the last item's, so that a time that steps back does not
        // shorten the run.
        lastMs = std::max(lastMs, ms);
        if (item.kind == FieldKind::Call) {
            RunStep step;
            // A log line has one time, so the step has no length.
            step.startMs = step.endMs = ms;
            step.line = item.line;
            step.where = source + ":" + std::to_string(item.line);
            step.text = CallText(item);
            step.element = item.element;
            step.hasResult = item.hasResult;
            step.result = item.result;
            step.detail = item.hasResult ? (item.result != 0 ? "yes" : "no") : "result not in the log";
            data.steps.push_back(step);
            // The owner changes when another element plays, and ends only when the owner itself is
            // destroyed. Play v1, play v1, play v2, destroy v1, destroy v2 gives three entries:
            // v1, v2 and an empty name.
            if (item.call == "play" && item.element != owner && !item.element.empty()) {
                owner = item.element;
                data.owners.push_back(RunOwner { ms, owner });
            } else if (item.call == "destroy" && item.element == owner) {
                owner.clear();
                data.owners.push_back(RunOwner { ms, owner });
            }
        } else if (item.kind == FieldKind::Report) {
            RunReport report;
            report.ms = ms;
            report.previous = item.previous;
            report.next = item.next;
            report.event = item.event;
            // The report goes to the element that owns the player at this point of the log; the
            // name is empty before the first play and after the owner's destroy.
            report.owner = owner;
            data.reports.push_back(report);
        } else if (item.kind == FieldKind::Event) {
            data.events.push_back(RunEvent { ms, item.element, EventLog::TypeName(item.type), item.duringCall });
        } else {
            RunStep step;
            // An error is written as an expectation that was checked and not met, which makes it a
            // failure among the steps; the same text also goes to the errors.
            step.expectation = true;
            step.startMs = step.endMs = ms;
            step.line = item.line;
            step.where = source + ":" + std::to_string(item.line);
            step.text = "[ERROR] " + item.text;
            step.element = ElementNamed(log, item.text);
            step.checked = true;
            step.met = false;
            step.detail = "the plug-in's [ERROR] line";
            data.steps.push_back(step);
            data.errors.push_back(RunLogLine { ms, step.text });
        }
    }
    for (const FieldElement& element : log.elements) {
        RunElement lane;
        lane.name = element.name;
        lane.url = element.url;
        for (const FieldItem& item : log.items) {
            // Elements know only their lines, so the time comes from the item on that line,
            // through the same Ms as the steps, which keeps the lane on their axis.
            if (item.line == element.createdLine)
                lane.createdMs = Ms(log, item);
            // 0 stands for no destroy line, and destroyedMs then keeps its default.
            if (element.destroyedLine != 0 && item.line == element.destroyedLine)
                lane.destroyedMs = Ms(log, item);
        }
        data.elements.push_back(lane);
    }
    data.wallMs = lastMs;
    // Counts the error steps as well as the calls.
    data.linesInScript = data.steps.size();
    return data;
}
