// SPDX-License-Identifier: MIT
// vbhost's reader of the plug-in's log with any text, and what vbhost makes
// of what it read: the reader must return, note each skipped or guessed
// line by a line number of the text, refer only to elements it knows and
// keep every state, event and browser event within its table; the scenario
// that replay --script writes from it must be one that vbhost runs, and
// the timeline page must be drawn.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "LogReader.h"
#include "LogScript.h"
#include "LogTimeline.h"
#include "Script.h"
#include "TimelineWriter.h"

namespace {

void CheckItems(const FieldLog& log)
{
    std::set<std::string> names;
    for (const FieldElement& element : log.elements)
        names.insert(element.name);
    for (const FieldItem& item : log.items) {
        FuzzEnvironment::Expect(item.line >= 1 && static_cast<size_t>(item.line) <= log.lines, "an item off the log");
        FuzzEnvironment::Expect(item.element.empty() || names.count(item.element) == 1, "an unknown element");
        if (item.kind == FieldKind::Report) {
            FuzzEnvironment::Expect(item.previous >= 1 && item.previous <= 8 && item.next >= 1 && item.next <= 8
                    && item.event >= 1 && item.event <= 11,
                "a report outside the player's tables");
        }
        if (item.kind == FieldKind::Event)
            FuzzEnvironment::Expect(item.type >= 0 && item.type <= 10, "a browser event outside its table");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const FieldLog log = LogReader::Read(text);
    FuzzEnvironment::Expect(log.notes.size() <= LogReader::MAX_NOTES + 1, "more notes than the bound");
    for (const FieldNote& note : log.notes)
        FuzzEnvironment::Expect(note.line >= 1 && static_cast<size_t>(note.line) <= log.lines, "a note off the log");
    CheckItems(log);
    std::vector<ScriptCommand> commands;
    std::string error;
    FuzzEnvironment::Expect(Script::Parse(LogScript::Format(log, "fuzz.log"), "fuzz.vbs", commands, error),
        "the scenario written from the log does not parse: " + error);
    const std::string page = TimelineWriter::Format(LogTimeline::Data(log, "fuzz.log", "fuzz"));
    FuzzEnvironment::Expect(page.find("</html>") != std::string::npos, "the timeline page is not whole");
    return 0;
}
