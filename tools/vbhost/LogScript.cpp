// SPDX-License-Identifier: MIT
#include "LogScript.h"

#include "EventLog.h"
#include "LogTimeline.h"
#include "Script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

// The longest wait or limit that a script takes, in milliseconds.
const double MAX_MS = 86400000.0;

// Joins the words of an event name with hyphens, so that it stays one word of the expect-event
// line: "a b" becomes "a-b".
std::string Word(const std::string& eventName)
{
    std::string word = eventName;
    for (char& character : word)
        character = character == ' ' ? '-' : character;
    return word;
}

// A word of a script line: no blanks, no '#', no control characters.
bool ScriptSafe(const std::string& text)
{
    for (unsigned char character : text) {
        // The character is unsigned, so bytes from 0x80 up, as in UTF-8 text, compare above the
        // blank and pass; as negative chars they would be refused.
        if (character <= ' ' || character == '#' || character == 0x7f)
            return false;
    }
    return !text.empty();
}

// The new line, with a URL that the simulator plays.
std::string NewLine(const FieldItem& call, std::string& comment)
{
    FieldItem made = call;
    made.arguments.clear();
    for (const auto& argument : call.arguments) {
        std::string value = argument.second;
        // A shorter value compares as different, so an empty URL is replaced too.
        if (argument.first == "url" && value.compare(0, 6, "sim://") != 0) {
            comment = "# " + call.element + " played " + value + " on the box";
            size_t duration = value.find("duration=");
            value = "sim://" + call.element;
            if (duration != std::string::npos)
                value += "?duration=" + std::to_string(std::atoi(argument.second.c_str() + duration + 9));
        }
        // An unsafe name or value drops the whole pair: a blank would split it into two words, and
        // a '#' would start a comment.
        if (ScriptSafe(argument.first) && ScriptSafe(value))
            made.arguments.emplace_back(argument.first, value);
    }
    return LogTimeline::CallText(made);
}

// A log may hold any number the browser passed; a script takes values
// within its bounds and rectangles in whole ints. Returns whether a
// number had to become the nearest one a script takes.
bool TakeableNumbers(FieldItem& call)
{
    const bool rectangle = call.call == "rect";
    const double lowest = rectangle ? INT32_MIN : -Script::MAX_VALUE;
    const double highest = rectangle ? INT32_MAX : Script::MAX_VALUE;
    bool changed = false;
    for (double& number : call.numbers) {
        const double whole = rectangle ? std::round(number) : number;
        // The order of the arguments matters for a NaN: std::max gives back its first one, so a
        // NaN becomes the lowest value and counts as changed.
        const double nearest = std::min(highest, std::max(lowest, whole));
        changed = changed || nearest != number;
        number = nearest;
    }
    return changed;
}

std::string Milliseconds(double seconds)
{
    return std::to_string(static_cast<long>(std::min(MAX_MS, std::max(0.0, std::round(seconds * 1000.0)))));
}

} // namespace

// Goes through the log once and keeps two things: which elements exist at this point, and the time
// of the last call or event written. Items of other kinds add no line.
std::string LogScript::Format(const FieldLog& log, const std::string& source)
{
    std::string script = "# The browser's part of " + source + ", written by vbhost replay --script.\n";
    if (!log.timed)
        script += "# The log has no times: the waits are the events' expectations only.\n";
    std::set<std::string> alive;
    double lastSeconds = -1.0;
    for (const FieldItem& item : log.items) {
        if (item.kind == FieldKind::Call) {
            // A call for an element whose "new" was not seen, or that is already destroyed, has
            // nothing to act on in the script. canplay needs no element, and new makes one.
            if (item.call != "canplay" && item.call != "new" && alive.count(item.element) == 0)
                continue;
            // The gap counts from the last call or event written, not from the start: after an
            // event at 2.0, a call at 2.5 gives "wait 500". The first call gets no wait, nor does
            // one whose time does not rise.
            if (log.timed && lastSeconds >= 0.0 && item.seconds > lastSeconds)
                script += "wait " + Milliseconds(item.seconds - lastSeconds) + "\n";
            std::string comment;
            FieldItem call = item;
            if (TakeableNumbers(call))
                comment = "# line " + std::to_string(item.line) + ": a value beyond what a script takes, written as "
                    + "the nearest it takes";
            std::string line = item.call == "new" ? NewLine(item, comment) : LogTimeline::CallText(call);
            if (!comment.empty())
                script += comment + "\n";
            script += line + "   # line " + std::to_string(item.line) + "\n";
            if (item.call == "new")
                alive.insert(item.element);
            // Erased after its own line is written, so the destroy itself is in the script and
            // what follows for the element is left out until it is made anew.
            if (item.call == "destroy")
                alive.erase(item.element);
            lastSeconds = item.seconds;
        } else if (item.kind == FieldKind::Event && alive.count(item.element) != 0) {
            // An event that came during the call gets no time to arrive, any other up to 5000 ms.
            script += "expect-event " + item.element + " " + Word(EventLog::TypeName(item.type)) + " within "
                + (item.duringCall ? "0" : "5000") + "   # line " + std::to_string(item.line) + "\n";
            lastSeconds = item.seconds >= 0.0 ? item.seconds : lastSeconds;
        }
    }
    return script;
}
