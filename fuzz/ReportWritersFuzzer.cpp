// SPDX-License-Identifier: MIT
// The reports the tools write from text they were given (script names,
// lines, element names, URLs, a library's path): vbhost's trace must be
// one JSON value and its JUnit report well-formed XML, and so must
// vornconform's JUnit report, for any bytes. The input is cut at each
// byte 0x1f into the texts the reports carry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "JunitReport.h"
#include "JunitWriter.h"
#include "TraceWriter.h"
#include "WellFormed.h"

namespace {

std::vector<std::string> Texts(const std::string& input)
{
    std::vector<std::string> texts(1);
    for (char byte : input) {
        if (byte == '\x1f')
            texts.emplace_back();
        else
            texts.back() += byte;
    }
    while (texts.size() < 4)
        texts.push_back(texts.back());
    return texts;
}

RunData Run(const std::vector<std::string>& texts)
{
    RunData data;
    data.source = texts[0];
    data.version = texts[1];
    data.startedAt = texts[2];
    RunStep step;
    step.checked = true;
    step.met = false;
    step.where = texts[0] + ":1";
    step.text = texts[1];
    step.element = texts[2];
    step.detail = texts[3];
    data.steps.push_back(step);
    data.events.push_back(RunEvent { 1.0, texts[2], texts[3], false });
    data.owners.push_back(RunOwner { 2.0, texts[2] });
    data.elements.push_back(RunElement { texts[2], texts[3], 0.0, -1.0 });
    return data;
}

void ExpectJson(const std::string& text, const char* what)
{
    std::string why;
    FuzzEnvironment::Expect(WellFormed::Json(text, why), std::string(what) + " is not JSON: " + why);
}

void ExpectXml(const std::string& text, const char* what)
{
    std::string why;
    FuzzEnvironment::Expect(WellFormed::Xml(text, why), std::string(what) + " is not well-formed XML: " + why);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> texts = Texts(std::string(reinterpret_cast<const char*>(data), size));
    const RunData run = Run(texts);
    ExpectJson(TraceWriter::Format(run), "vbhost's trace");
    ExpectXml(JunitWriter::Format(run, { texts[3] }), "vbhost's JUnit report");
    const std::vector<CheckResult> results = {
        { texts[0], Verdict::Failed, texts[1], 0.5, true },
        { texts[2], Verdict::Skipped, texts[3], 0.0, true },
        { texts[1], Verdict::Passed, texts[2], 0.1, true },
    };
    ExpectXml(JunitReport::Xml(results, texts[3], 1.0), "vornconform's JUnit report");
    return 0;
}
