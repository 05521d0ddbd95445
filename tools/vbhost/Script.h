// SPDX-License-Identifier: MIT
// A scenario script: one browser action or expectation per line.
//
// Parse checks the whole script before anything runs: the syntax of every
// line, and that each line names an element that exists at that point
// (made by an earlier "new" and not yet destroyed). The language is
// described in docs/vbhost.md.
//
// "repeat N" ... "end" blocks are unrolled here, so the runner sees a flat
// list; each copy keeps its line and says which pass it belongs to. The
// bounds (Script::MAX_*) keep a script's size and every number finite and
// small enough for the clocks and the plug-in's int arguments.
#ifndef TOOLS_VBHOST_SCRIPT_H
#define TOOLS_VBHOST_SCRIPT_H

#include <string>
#include <utility>
#include <vector>

enum class Verb {
    New,
    Destroy,
    Play,
    Pause,
    Seek,
    Volume,
    Rate,
    Rect,
    Position,
    Duration,
    Poll,
    Wait,
    Echo,
    CanPlay,
    Speedup,
    ExpectEvent,
    ExpectNoEvent,
    ExpectEnd,
    ExpectPosition,
    ExpectDuration,
    ExpectPlayer,
    ExpectError
};

enum class Comparison { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

struct ScriptCommand {
    int line = 0;
    std::string text; // the line as written, without its comment
    std::string pass; // inside repeat blocks: "2/5", nested "2/5 1/3"; else empty
    // Where messages say the command came from, instead of "source:line"
    // (for the script that "play" makes: "play URL", "--rect").
    std::string origin;
    Verb verb = Verb::Echo;
    std::string element;
    std::vector<std::pair<std::string, std::string>> arguments; // new
    std::vector<double> numbers;                                // the command's numbers, or the values expected
    // echo's text, canplay's type and codecs, expect-player's field and
    // state, expect-error's player event ("error media open failed")
    std::vector<std::string> words;
    int event = -1;
    Comparison comparison = Comparison::Equal;
    double limitMs = 0.0;     // within / for
    bool checkResult = false; // "-> N" given
    int expectedResult = 0;
};

class Script {
public:
    static constexpr int MAX_REPEAT = 10000;       // passes of one block
    static constexpr int MAX_NESTING = 8;          // blocks inside blocks
    static constexpr size_t MAX_COMMANDS = 100000; // lines run, repeats unrolled
    static constexpr double MAX_MS = 86400000.0;   // a wait or limit: a day
    static constexpr double MAX_VALUE = 1e9;       // seek, volume, rate

    // `source` names the script in messages ("demo.vbs", "<stdin>").
    // On failure `error` is "source:line: what is wrong".
    static bool Parse(const std::string& text, const std::string& source, std::vector<ScriptCommand>& commands,
        std::string& error);

    // Where messages say the command is: "source:line" or its origin,
    // with its pass inside repeat blocks: "demo.vbs:12 (pass 2/5)".
    static std::string Where(const ScriptCommand& command, const std::string& source);
    // An expect-* line.
    static bool IsExpectation(Verb verb);
    static const char* ComparisonText(Comparison comparison);
    static bool Compare(double seen, Comparison comparison, double wanted);
};

#endif
