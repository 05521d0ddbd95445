// SPDX-License-Identifier: MIT
#include "TraceWriter.h"

#include "Escape.h"
#include "VornNames.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Starts with a comma, so it can't write an object's first member. The value must already be JSON:
// a number, true, false, null or an escaped string.
std::string Field(const char* name, const std::string& value)
{
    return std::string(",") + Escape::Json(name) + ":" + value;
}

// For string values; Escape::Json supplies the quotes.
std::string Text(const char* name, const std::string& value)
{
    return Field(name, Escape::Json(value));
}

std::string Ms(double ms)
{
    return Escape::Number(ms, 3);
}

std::string Step(const RunStep& step)
{
    std::string record = std::string("{\"kind\":") + (step.expectation ? "\"expectation\"" : "\"command\"")
        + Field("ms", Ms(step.startMs)) + Field("endMs", Ms(step.endMs)) + Field("line", std::to_string(step.line))
        + Text("pass", step.pass) + Text("where", step.where) + Text("text", step.text) + Text("element", step.element)
        + Field("checked", step.checked ? "true" : "false") + Field("met", step.met ? "true" : "false");
    // A step without a result has no "result" member at all, unlike the unknown values elsewhere,
    // which are written as null.
    if (step.hasResult)
        record += Field("result", std::to_string(step.result));
    return record + Text("detail", step.detail) + "}";
}

// Negative numbers stand for "not known" in the event and the two player times, and are written as
// null.
std::string Report(const RunReport& report)
{
    return "{\"kind\":\"report\"" + Field("ms", Ms(report.ms)) + Text("previous", VornNames::StateName(report.previous))
        + Text("next", VornNames::StateName(report.next))
        + Field("event", report.event < 0 ? "null" : Escape::Json(VornNames::EventName(report.event)))
        + Field("playerSeconds", report.playerSeconds < 0.0 ? "null" : Ms(report.playerSeconds))
        + Field("positionSeconds", report.positionSeconds < 0.0 ? "null" : Ms(report.positionSeconds))
        + Text("owner", report.owner) + "}";
}

std::string Event(const RunEvent& event)
{
    return "{\"kind\":\"event\"" + Field("ms", Ms(event.ms)) + Text("element", event.element) + Text("type", event.type)
        + Field("duringCall", event.duringCall ? "true" : "false") + "}";
}

std::string Owner(const RunOwner& owner)
{
    return "{\"kind\":\"owner\"" + Field("ms", Ms(owner.ms)) + Text("element", owner.element) + "}";
}

std::string Sample(const RunSample& sample)
{
    return "{\"kind\":\"position\"" + Field("ms", Ms(sample.ms)) + Text("element", sample.element)
        + Field("position", Ms(sample.position))
        + Field("duration", sample.duration < 0.0 ? "null" : Ms(sample.duration)) + "}";
}

std::string Element(const RunElement& element)
{
    // Has no "kind" or "ms": elements go into their own array and not among the timed records.
    return "{\"name\":" + Escape::Json(element.name) + Text("url", element.url)
        + Field("createdMs", Ms(element.createdMs))
        + Field("destroyedMs", element.destroyedMs < 0.0 ? "null" : Ms(element.destroyedMs)) + "}";
}

// Pairs each record's JSON with its time for sorting. It needs a member named ms, which is why
// Format adds the steps itself, by their startMs.
template <typename Record, typename Format>
void Collect(std::vector<std::pair<double, std::string>>& records, const std::vector<Record>& from, Format format)
{
    for (const Record& record : from)
        records.emplace_back(record.ms, format(record));
}

} // namespace

// Turns each kind of record into JSON text first, then merges them into one list by time, so a
// reader sees the run as a single sequence. The run's own facts and the elements come before that
// list.
std::string TraceWriter::Format(const RunData& data)
{
    std::vector<std::pair<double, std::string>> records;
    for (const RunStep& step : data.steps)
        records.emplace_back(step.startMs, Step(step));
    Collect(records, data.reports, Report);
    Collect(records, data.events, Event);
    Collect(records, data.owners, Owner);
    Collect(records, data.samples, Sample);
    // Stable, so records of the same time keep the order they were added in: steps, reports,
    // events, owners, samples. A command and the report it causes in the same millisecond stay in
    // that order.
    std::stable_sort(records.begin(), records.end(),
        [](const std::pair<double, std::string>& a, const std::pair<double, std::string>& b) {
            // Compares the time alone; comparing whole pairs would order ties by their JSON text.
            return a.first < b.first;
        });
    std::string text = "{\"format\":\"vbhost-trace\",\"formatVersion\":1" + Text("vbhost", data.version)
        + Text("source", data.source) + Text("startedAt", data.startedAt) + Field("wallMs", Ms(data.wallMs))
        + Field("playerSeconds", data.playerSeconds < 0.0 ? "null" : Ms(data.playerSeconds))
        + Field("simulator", data.simulator ? "true" : "false")
        + Field("linesInScript", std::to_string(data.linesInScript)) + ",\n\"elements\":[";
    for (size_t index = 0; index < data.elements.size(); ++index)
        text += (index == 0 ? "\n" : ",\n") + Element(data.elements[index]);
    text += "],\n\"records\":[";
    // One record per line, with the comma before each but the first, so that no trailing comma
    // breaks the JSON and an empty list stays valid.
    for (size_t index = 0; index < records.size(); ++index)
        text += (index == 0 ? "\n" : ",\n") + records[index].second;
    return text + "\n]}\n";
}
