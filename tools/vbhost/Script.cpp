// SPDX-License-Identifier: MIT
#include "Script.h"

#include "EventLog.h"
#include "PlayerFields.h"
#include "VornNames.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

// Turns a script's text into a flat list of commands, or into one error message with its line.
// BlockReader first reads the whole text into a tree of lines and repeat blocks; Unroller then
// walks the tree in running order and parses each copy of a line. For each copy, ParseLine finds
// the command's row in RULES and lets that row's parser take the words from a Tokens cursor.
// Problems travel as exceptions: a SyntaxError knows no line, its catcher rethrows it as a
// LineError, and Script::Parse turns that into the message.
const double DEFAULT_EVENT_LIMIT_MS = 5000.0;
const double DEFAULT_QUIET_MS = 1000.0;
const double DEFAULT_END_LIMIT_MS = 60000.0;
// Longer than any run; --timeout is what limits it.
const double FOREVER_MS = 1e12;

// Thrown where just the words are known; BlockReader and Unroller catch it and add the line
// number.
struct SyntaxError {
    std::string message;
};

// A cursor over one line's words. Reading moves m_Next forward, TakeResult cuts words off the end,
// and a word that does not fit throws SyntaxError.
class Tokens {
public:
    explicit Tokens(std::vector<std::string> words)
        : m_Words(std::move(words))
    {
    }

    bool Empty() const
    {
        return m_Next >= m_Words.size();
    }
    size_t Left() const
    {
        // Cannot wrap around, because m_Next moves on only after a check that a word is left.
        return m_Words.size() - m_Next;
    }

    std::string Word(const char* what)
    {
        if (Empty())
            throw SyntaxError { std::string("missing ") + what };
        return m_Words[m_Next++];
    }

    double Number(const char* what)
    {
        std::string word = Word(what);
        char* end = nullptr;
        double value = std::strtod(word.c_str(), &end);
        // strtod stops at the first character it cannot use, so "5x" fails on *end. "inf", "nan"
        // and an overflowing "1e999" fail on isfinite.
        if (word.empty() || *end != '\0' || !std::isfinite(value))
            throw SyntaxError { std::string(what) + " must be a finite number, not '" + word + "'" };
        return value;
    }

    double Within(const char* what, double minimum, double maximum)
    {
        double value = Number(what);
        // NaN would slip through both comparisons, but Number has refused it already.
        if (value < minimum || value > maximum)
            throw SyntaxError { std::string(what) + " must be from " + Format(minimum) + " to " + Format(maximum)
                + ", not " + Format(value) };
        return value;
    }

    double Whole(const char* what, double minimum, double maximum)
    {
        double value = Within(what, minimum, maximum);
        // Judges the value and not its spelling, so "3.0" and "1e3" pass as whole.
        if (value != std::floor(value))
            throw SyntaxError { std::string(what) + " must be a whole number, not " + Format(value) };
        return value;
    }

    double Milliseconds(const char* what)
    {
        return Within(what, 0.0, Script::MAX_MS);
    }

    // A trailing "KEYWORD MS", else the default.
    double Limit(const char* keyword, double fallback)
    {
        // With the keyword "within", no words left gives the fallback, "within 200" gives 200, and
        // another word in the keyword's place is an error.
        if (Empty())
            return fallback;
        std::string word = Word(keyword);
        if (word != keyword)
            throw SyntaxError { "expected '" + std::string(keyword) + " MS', not '" + word + "'" };
        // Has to come before Milliseconds, which would refuse both the word and a value as large
        // as FOREVER_MS, far above MAX_MS.
        if (!Empty() && m_Words[m_Next] == "forever") {
            ++m_Next;
            return FOREVER_MS;
        }
        return Milliseconds("the time limit (or 'forever')");
    }

    void End()
    {
        // Parsers call this last so that surplus words are reported instead of ignored.
        if (!Empty())
            throw SyntaxError { "unexpected '" + m_Words[m_Next] + "'" };
    }

    // Takes off a trailing "-> N".
    bool TakeResult(int& result)
    {
        // Looks at the end of the line whatever has been read, so it must be called before the
        // first Word. From "a 80 -> 0" it takes 0 and leaves "a 80".
        if (m_Words.size() < 2 || m_Words[m_Words.size() - 2] != "->")
            return false;
        const std::string& word = m_Words.back();
        char* end = nullptr;
        errno = 0;
        long value = std::strtol(word.c_str(), &end, 10);
        // errno is cleared beforehand because strtol sets it on overflow but never resets it.
        // Where long has 64 bits, 3000000000 raises no ERANGE and is caught by the INT_MAX test.
        if (word.empty() || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
            throw SyntaxError { "'->' wants a result such as 0 or -1, not '" + word + "'" };
        result = static_cast<int>(value);
        // Comes after the last use of word, which refers into m_Words.
        m_Words.resize(m_Words.size() - 2);
        return true;
    }

    bool NextIs(const std::string& word) const
    {
        return !Empty() && m_Words[m_Next] == word;
    }

    bool Has(const std::string& word) const
    {
        for (size_t index = m_Next; index < m_Words.size(); ++index) {
            if (m_Words[index] == word)
                return true;
        }
        return false;
    }

    static std::string Format(double value)
    {
        std::ostringstream text;
        // The default of 6 digits would show 86400000 as 8.64e+07 in messages.
        text.precision(12);
        text << value;
        return text.str();
    }

private:
    std::vector<std::string> m_Words;
    size_t m_Next = 0;
};

// What a command does with the element named after it. None means that the line has no element
// name.
enum class Use { None, Creates, Destroys, Needs };

typedef void (*Parser)(Tokens&, ScriptCommand&);

// One row per command. The parser gets the words that remain once the result and the element name
// have been taken off.
struct Rule {
    const char* word;
    Verb verb;
    Use use;
    bool result; // takes "-> N"
    Parser parse;
};

void NoMore(Tokens& tokens, ScriptCommand&)
{
    tokens.End();
}

void Arguments(Tokens& tokens, ScriptCommand& command)
{
    while (!tokens.Empty()) {
        std::string pair = tokens.Word("argument");
        size_t equals = pair.find('=');
        // Splits at the first "=", so "a=b=c" gives the value "b=c" and "a=" an empty one. A pair
        // without a name is refused.
        if (equals == std::string::npos || equals == 0)
            throw SyntaxError { "arguments are NAME=VALUE, not '" + pair + "'" };
        command.arguments.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    }
}

void OneNumber(Tokens& tokens, ScriptCommand& command)
{
    command.numbers.push_back(tokens.Within("the value", -Script::MAX_VALUE, Script::MAX_VALUE));
    tokens.End();
}

void OneDuration(Tokens& tokens, ScriptCommand& command)
{
    command.numbers.push_back(tokens.Milliseconds("the milliseconds"));
    tokens.End();
}

void Factor(Tokens& tokens, ScriptCommand& command)
{
    // The lower bound shuts out zero and negative factors.
    command.numbers.push_back(tokens.Within("the factor", 0.01, 100000.0));
    tokens.End();
}

void Rectangles(Tokens& tokens, ScriptCommand& command)
{
    // Counted before anything is read, so a wrong number of values gets this message and not one
    // about a single missing value.
    if (tokens.Left() != 4 && tokens.Left() != 8)
        throw SyntaxError { "rect wants X Y W H, or X Y W H X Y W H for two rectangles" };
    while (!tokens.Empty())
        command.numbers.push_back(tokens.Whole("a rectangle's value", INT32_MIN, INT32_MAX));
    if (command.numbers.size() == 4)
        command.numbers.insert(command.numbers.end(), command.numbers.begin(), command.numbers.end());
}

void Text(Tokens& tokens, ScriptCommand& command)
{
    std::string text;
    // Words are joined by one blank, so wider gaps in the line shrink. Without words, one empty
    // string is stored.
    while (!tokens.Empty())
        text += (text.empty() ? "" : " ") + tokens.Word("text");
    command.words.push_back(text);
}

void Words(Tokens& tokens, ScriptCommand& command)
{
    // The media type is required and comes first; the codecs after it may be none.
    command.words.push_back(tokens.Word("a media type"));
    while (!tokens.Empty())
        command.words.push_back(tokens.Word("a codec"));
}

int EventType(Tokens& tokens)
{
    std::string word = tokens.Word("an event");
    int type = EventLog::TypeFromWord(word.c_str());
    if (type < 0)
        throw SyntaxError { "unknown event '" + word + "' (seek-complete, playback-end, video-resize, ...)" };
    return type;
}

void ExpectEvent(Tokens& tokens, ScriptCommand& command)
{
    command.event = EventType(tokens);
    command.limitMs = tokens.Limit("within", DEFAULT_EVENT_LIMIT_MS);
    tokens.End();
}

void ExpectNoEvent(Tokens& tokens, ScriptCommand& command)
{
    command.event = EventType(tokens);
    // Takes the keyword "for", where the other expectations take "within", so "within" is an error
    // here.
    command.limitMs = tokens.Limit("for", DEFAULT_QUIET_MS);
    tokens.End();
}

void ExpectEnd(Tokens& tokens, ScriptCommand& command)
{
    command.limitMs = tokens.Limit("within", DEFAULT_END_LIMIT_MS);
    tokens.End();
}

Comparison ComparisonFrom(Tokens& tokens)
{
    static const struct {
        const char* text;
        Comparison comparison;
    } COMPARISONS[] = { { "==", Comparison::Equal }, { "!=", Comparison::NotEqual }, { "<", Comparison::Less },
        { "<=", Comparison::LessOrEqual }, { ">", Comparison::Greater }, { ">=", Comparison::GreaterOrEqual } };
    std::string word = tokens.Word("a comparison");
    // Compares the whole word, so "<=" is not mistaken for "<" and the order of the entries does
    // not matter.
    for (const auto& entry : COMPARISONS) {
        if (word == entry.text)
            return entry.comparison;
    }
    throw SyntaxError { "unknown comparison '" + word + "' (==, !=, <, <=, >, >=)" };
}

// Values up to an optional "within MS"; "nan" stands for no duration.
void ExpectedNumbers(Tokens& tokens, ScriptCommand& command, size_t count)
{
    for (size_t index = 0; index < count; ++index) {
        // Notices a time limit standing where a value should be. For two values, "640 within 500"
        // reads 640, then finds two words left with "within" among them and reports the missing
        // value.
        if (tokens.Empty() || (tokens.Left() == 2 && tokens.Has("within")))
            throw SyntaxError { "expected " + std::to_string(count) + " value(s) to compare with" };
        std::string word = tokens.Word("a value");
        // Tested before strtod, whose NaN the isfinite check below would refuse.
        if (word == "nan") {
            command.numbers.push_back(std::nan(""));
            continue;
        }
        char* end = nullptr;
        command.numbers.push_back(std::strtod(word.c_str(), &end));
        if (*end != '\0' || !std::isfinite(command.numbers.back()))
            throw SyntaxError { "'" + word + "' is no finite number (nan: none)" };
    }
}

void ExpectValue(Tokens& tokens, ScriptCommand& command)
{
    command.comparison = ComparisonFrom(tokens);
    ExpectedNumbers(tokens, command, 1);
    // Without "within" the limit is 0.
    command.limitMs = tokens.Limit("within", 0.0);
    tokens.End();
}

void ExpectPlayer(Tokens& tokens, ScriptCommand& command)
{
    std::string name = tokens.Word("a field");
    const PlayerFields::Field* field = PlayerFields::Find(name.c_str());
    if (field == nullptr)
        throw SyntaxError { "unknown player field '" + name + "' (" + PlayerFields::Names() + ")" };
    command.words.push_back(name);
    command.comparison = ComparisonFrom(tokens);
    // States and fields of several numbers have no order, so "<" and its like are refused for
    // them.
    bool ordered = command.comparison != Comparison::Equal && command.comparison != Comparison::NotEqual;
    if ((field->count > 1 || field->isState) && ordered)
        throw SyntaxError { "'" + name + "' can only be compared with == or !=" };
    if (field->isState) {
        std::string state = tokens.Word("a state");
        int value = VornNames::StateFromName(state.c_str());
        // StateFromName's 0 is taken as "no such state", so a state numbered 0 could not be asked
        // for.
        if (value == 0)
            throw SyntaxError { "unknown state '" + state + "'" };
        // The state is stored as its number, so words holds the field's name alone.
        command.numbers.push_back(value);
    } else {
        ExpectedNumbers(tokens, command, field->count);
    }
    command.limitMs = tokens.Limit("within", 0.0);
    tokens.End();
}

// The player's error events, spelled as the script spells them: blanks as
// dashes, the leading "error-" optional ("media-open-failed").
std::string ErrorEvent(const std::string& word, std::string& known)
{
    const std::string ERROR_PREFIX = "error ";
    std::string found;
    // Walks the event numbers from 1 until a name equals that of event 0, which serves as the end
    // mark. Events after a gap in the numbering would not be found.
    for (int event = 1; std::string(VornNames::EventName(event)) != VornNames::EventName(0); ++event) {
        std::string name = VornNames::EventName(event);
        if (name.compare(0, ERROR_PREFIX.size(), ERROR_PREFIX) != 0)
            continue;
        std::string spelled = name.substr(ERROR_PREFIX.size());
        for (char& character : spelled)
            character = character == ' ' ? '-' : character;
        // Collects each spelling for the caller's error message, which is why the loop goes on
        // after a match.
        known += (known.empty() ? "" : ", ") + spelled;
        // "error media open failed" is matched by "media-open-failed" and
        // "error-media-open-failed". The result is the name with its blanks, or empty when nothing
        // matches.
        if (word == spelled || word == "error-" + spelled)
            found = name;
    }
    return found;
}

void ExpectError(Tokens& tokens, ScriptCommand& command)
{
    // The error's name is optional. A "within" in its place is left for Limit, and words then
    // stays empty, meaning that no particular error was named.
    if (!tokens.Empty() && !tokens.NextIs("within")) {
        std::string word = tokens.Word("a player error");
        std::string known;
        std::string event = ErrorEvent(word, known);
        if (event.empty())
            throw SyntaxError { "unknown player error '" + word + "' (" + known + ")" };
        command.words.push_back(event);
    }
    command.limitMs = tokens.Limit("within", DEFAULT_EVENT_LIMIT_MS);
    tokens.End();
}

// A new command needs a row here. "repeat" and "end" have none because BlockReader deals with
// them, and expect-player uses None because its first word is a field, not an element.
const Rule RULES[] = {
    { "new", Verb::New, Use::Creates, true, Arguments },
    { "destroy", Verb::Destroy, Use::Destroys, true, NoMore },
    { "play", Verb::Play, Use::Needs, true, NoMore },
    { "pause", Verb::Pause, Use::Needs, true, NoMore },
    { "seek", Verb::Seek, Use::Needs, true, OneNumber },
    { "volume", Verb::Volume, Use::Needs, true, OneNumber },
    { "rate", Verb::Rate, Use::Needs, true, OneNumber },
    { "rect", Verb::Rect, Use::Needs, true, Rectangles },
    { "position", Verb::Position, Use::Needs, false, NoMore },
    { "duration", Verb::Duration, Use::Needs, false, NoMore },
    { "poll", Verb::Poll, Use::Needs, false, OneDuration },
    { "wait", Verb::Wait, Use::None, false, OneDuration },
    { "echo", Verb::Echo, Use::None, false, Text },
    { "canplay", Verb::CanPlay, Use::None, true, Words },
    { "speedup", Verb::Speedup, Use::None, false, Factor },
    { "expect-event", Verb::ExpectEvent, Use::Needs, false, ExpectEvent },
    { "expect-no-event", Verb::ExpectNoEvent, Use::Needs, false, ExpectNoEvent },
    { "expect-end", Verb::ExpectEnd, Use::Needs, false, ExpectEnd },
    { "expect-position", Verb::ExpectPosition, Use::Needs, false, ExpectValue },
    { "expect-duration", Verb::ExpectDuration, Use::Needs, false, ExpectValue },
    { "expect-player", Verb::ExpectPlayer, Use::None, false, ExpectPlayer },
    { "expect-error", Verb::ExpectError, Use::Needs, false, ExpectError },
};

const Rule* FindRule(const std::string& word)
{
    for (const Rule& rule : RULES) {
        if (word == rule.word)
            return &rule;
    }
    return nullptr;
}

// Words up to a word that begins a comment.
std::vector<std::string> Split(const std::string& line, std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    // "#" starts a comment just at the beginning of a word, so a URL such as "page#part" stays
    // whole.
    while (stream >> word && word[0] != '#')
        words.push_back(word);
    // Appends to text, so the caller passes an empty string. Being rebuilt from the words, it has
    // single blanks between them.
    for (const std::string& kept : words)
        text += (text.empty() ? "" : " ") + kept;
    return words;
}

// Checks the name against the elements alive at this point of the run and updates the set. After a
// destroy the name is free for another "new".
void CheckElement(const Rule& rule, const std::string& name, std::set<std::string>& alive)
{
    bool exists = alive.count(name) != 0;
    if (rule.use == Use::Creates && exists)
        throw SyntaxError { "element '" + name + "' exists already" };
    if (rule.use != Use::Creates && !exists)
        throw SyntaxError { "unknown element '" + name + "'" };
    if (rule.use == Use::Creates)
        alive.insert(name);
    if (rule.use == Use::Destroys)
        alive.erase(name);
}

// Needs at least one word; BlockReader drops blank and comment lines before they get here.
ScriptCommand ParseLine(std::vector<std::string> words, std::set<std::string>& alive)
{
    ScriptCommand command;
    const Rule* rule = FindRule(words[0]);
    if (rule == nullptr)
        throw SyntaxError { "unknown command '" + words[0] + "'" };
    command.verb = rule->verb;
    Tokens tokens(std::vector<std::string>(words.begin() + 1, words.end()));
    // Taken off first, or the argument parsers would stumble over "->". A command whose rule
    // allows no result keeps those words: "echo a -> 0" echoes them as text.
    command.checkResult = rule->result && tokens.TakeResult(command.expectedResult);
    if (rule->use != Use::None) {
        command.element = tokens.Word("an element name");
        CheckElement(*rule, command.element, alive);
    }
    rule->parse(tokens, command);
    return command;
}

// A script line, or a repeat block with the lines inside it.
struct Node {
    int line = 0;
    std::string text;
    std::vector<std::string> words;
    int passes = 0; // a block's; 0 for a plain line
    std::vector<Node> body;
};

// The form in which an error reaches Script::Parse.
struct LineError {
    int line;
    std::string message;
};

int Passes(const std::vector<std::string>& words)
{
    // The count includes the word "repeat" itself.
    if (words.size() != 2)
        throw SyntaxError { "repeat wants a number of passes: repeat N" };
    Tokens tokens({ words[1] });
    // The minimum of 1 keeps 0 free to mark a plain line in Node. The upper bound makes the cast
    // to int exact.
    return static_cast<int>(tokens.Whole("the number of passes", 1, Script::MAX_REPEAT));
}

// Builds the tree of blocks from the script's lines.
class BlockReader {
public:
    explicit BlockReader(const std::string& text)
        : m_Lines(text)
    {
    }

    std::vector<Node> Read()
    {
        std::vector<Node> top;
        ReadInto(top, 0, 0);
        return top;
    }

private:
    // Reads lines into `nodes` up to the "end" of the block that opened at
    // `openLine`, or to the end of the text for the script itself (depth 0).
    void ReadInto(std::vector<Node>& nodes, int depth, int openLine)
    {
        std::string line;
        // The nested calls share m_Lines and m_Number, so when an inner block returns at its
        // "end", the outer one goes on with the line after it.
        while (std::getline(m_Lines, line)) {
            Node node;
            // Counted before blank lines are skipped, so the numbers match the script as written.
            node.line = ++m_Number;
            node.words = Split(line, node.text);
            if (node.words.empty())
                continue;
            if (node.words[0] == "end") {
                if (depth == 0)
                    throw LineError { node.line, "'end' without 'repeat'" };
                if (node.words.size() != 1)
                    throw LineError { node.line, "unexpected '" + node.words[1] + "' after 'end'" };
                return;
            }
            if (node.words[0] != "repeat") {
                nodes.push_back(node);
                continue;
            }
            // depth is the number of blocks already open: with MAX_NESTING at 8, the eighth opens
            // at depth 7 and a ninth is refused. This bounds the recursion too.
            if (depth >= Script::MAX_NESTING)
                throw LineError { node.line,
                    "repeat blocks nest at most " + std::to_string(Script::MAX_NESTING) + " deep" };
            try {
                node.passes = Passes(node.words);
            } catch (const SyntaxError& syntax) {
                throw LineError { node.line, syntax.message };
            }
            nodes.push_back(node);
            // The node is stored first and its body filled in place. The inner call adds to that
            // body and not to nodes, so the reference stays valid.
            ReadInto(nodes.back().body, depth + 1, node.line);
        }
        // The text ended inside a block. The error names the line that opened it, as the last line
        // would not show which block is meant.
        if (depth > 0)
            throw LineError { openLine, "'repeat' without its 'end'" };
    }

    std::istringstream m_Lines;
    int m_Number = 0;
};

// Unrolls the blocks in the order they run, checking each copy's line.
class Unroller {
public:
    explicit Unroller(std::vector<ScriptCommand>& commands)
        : m_Commands(commands)
    {
    }

    // Passes of nested blocks are strung together: "repeat 2" around "repeat 3" yields six copies
    // of an inner line, from "1/2 1/3" to "2/2 3/3".
    void Emit(const std::vector<Node>& nodes, const std::string& pass)
    {
        for (const Node& node : nodes) {
            if (node.passes > 0) {
                for (int index = 1; index <= node.passes; ++index) {
                    std::string own = std::to_string(index) + "/" + std::to_string(node.passes);
                    Emit(node.body, pass.empty() ? own : pass + " " + own);
                }
                continue;
            }
            // Tested before each append, so the list can reach MAX_COMMANDS but not pass it.
            // Commands the caller had in the list count as well.
            if (m_Commands.size() >= Script::MAX_COMMANDS)
                throw LineError { node.line,
                    "with its repeats the script runs more than " + std::to_string(Script::MAX_COMMANDS) + " lines" };
            try {
                // Parsed anew for each copy, because the outcome depends on what ran before. A
                // "new a" without a "destroy a" in a block passes the first time and fails in pass
                // 2 with "exists already".
                ScriptCommand command = ParseLine(node.words, m_Alive);
                command.line = node.line;
                command.text = node.text;
                command.pass = pass;
                m_Commands.push_back(std::move(command));
            } catch (const SyntaxError& syntax) {
                throw LineError { node.line, syntax.message + (pass.empty() ? "" : " (in pass " + pass + ")") };
            }
        }
    }

private:
    std::vector<ScriptCommand>& m_Commands;
    // Carried through blocks and passes, so it mirrors the elements at the current point of the
    // run.
    std::set<std::string> m_Alive;
};

} // namespace

// Appends to commands. A failure empties the list, including what was in it before; success leaves
// error untouched.
bool Script::Parse(const std::string& text, const std::string& source, std::vector<ScriptCommand>& commands,
    std::string& error)
{
    try {
        BlockReader reader(text);
        // The block structure is read to the end before any command is parsed, so a missing "end"
        // is reported ahead of a bad command on an earlier line.
        std::vector<Node> nodes = reader.Read();
        Unroller(commands).Emit(nodes, "");
    } catch (const LineError& failure) {
        commands.clear();
        error = source + ":" + std::to_string(failure.line) + ": " + failure.message;
        return false;
    }
    return true;
}

std::string Script::Where(const ScriptCommand& command, const std::string& source)
{
    // An origin replaces both the source and the line number; the pass is added in either case.
    std::string where = command.origin.empty() ? source + ":" + std::to_string(command.line) : command.origin;
    return command.pass.empty() ? where : where + " (pass " + command.pass + ")";
}

// A new expect-* verb has to be added here as well as to RULES, or it will not count as an
// expectation.
bool Script::IsExpectation(Verb verb)
{
    return verb == Verb::ExpectEvent || verb == Verb::ExpectNoEvent || verb == Verb::ExpectEnd
        || verb == Verb::ExpectPosition || verb == Verb::ExpectDuration || verb == Verb::ExpectPlayer
        || verb == Verb::ExpectError;
}

const char* Script::ComparisonText(Comparison comparison)
{
    // Indexed by the enumerator's value, so the order must stay that of Comparison, with one text
    // for each.
    static const char* const TEXTS[] = { "==", "!=", "<", "<=", ">", ">=" };
    return TEXTS[static_cast<int>(comparison)];
}

// NaN equals NaN here: "expect-duration a == nan" asks for no duration.
bool Script::Compare(double seen, Comparison comparison, double wanted)
{
    if (std::isnan(seen) || std::isnan(wanted)) {
        bool both = std::isnan(seen) && std::isnan(wanted);
        // With one NaN, NotEqual holds and the rest fail. With two, Equal alone holds, so "<=" is
        // false even then.
        return comparison == Comparison::Equal ? both : comparison == Comparison::NotEqual && !both;
    }
    switch (comparison) {
    case Comparison::Equal:
        return seen == wanted;
    case Comparison::NotEqual:
        return seen != wanted;
    case Comparison::Less:
        return seen < wanted;
    case Comparison::LessOrEqual:
        return seen <= wanted;
    case Comparison::Greater:
        return seen > wanted;
    case Comparison::GreaterOrEqual:
        return seen >= wanted;
    }
    // Reached just for a value that is none of the enumerators.
    return false;
}
