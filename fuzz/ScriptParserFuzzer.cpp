// SPDX-License-Identifier: MIT
// vbhost's scenario parser with any text: it must return (the repeat
// bounds keep every input's work finite), and what it accepts must be safe
// to run: at most Script::MAX_COMMANDS lines, every number finite and
// within its bounds (NaN only where "nan" asks for no duration), every
// rectangle value an int, every line named by its own line number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "Script.h"

namespace {

void CheckNumbers(const ScriptCommand& command)
{
    for (double number : command.numbers) {
        bool allowedNan = std::isnan(number)
            && (command.verb == Verb::ExpectDuration || command.verb == Verb::ExpectPosition
                || command.verb == Verb::ExpectPlayer);
        FuzzEnvironment::Expect(std::isfinite(number) || allowedNan,
            "line " + std::to_string(command.line) + " kept a number that is not finite");
        if (command.verb == Verb::Rect) {
            FuzzEnvironment::Expect(number >= INT32_MIN && number <= INT32_MAX && number == std::floor(number),
                "line " + std::to_string(command.line) + " kept a rectangle beyond int");
        }
        if (command.verb == Verb::Seek || command.verb == Verb::Volume || command.verb == Verb::Rate) {
            FuzzEnvironment::Expect(std::fabs(number) <= Script::MAX_VALUE, "a value beyond its bound");
        }
        if (command.verb == Verb::Wait || command.verb == Verb::Poll) {
            FuzzEnvironment::Expect(number >= 0.0 && number <= Script::MAX_MS, "a wait beyond a day");
        }
    }
    FuzzEnvironment::Expect(command.limitMs >= 0.0 && std::isfinite(command.limitMs), "a limit not finite");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptCommand> commands;
    std::string error;
    const bool parsed = Script::Parse(text, "fuzz.vbs", commands, error);
    if (!parsed) {
        FuzzEnvironment::Expect(commands.empty(), "a refused script left commands behind");
        FuzzEnvironment::Expect(error.compare(0, 9, "fuzz.vbs:") == 0 && error.find('\n') == std::string::npos,
            "the error is not one line naming its line: " + error);
        return 0;
    }
    FuzzEnvironment::Expect(commands.size() <= Script::MAX_COMMANDS, "more lines than the bound");
    int lines = 1;
    for (char character : text) {
        lines += character == '\n' ? 1 : 0;
    }
    for (const ScriptCommand& command : commands) {
        FuzzEnvironment::Expect(command.line >= 1 && command.line <= lines, "a line number outside the script");
        CheckNumbers(command);
    }
    return 0;
}
