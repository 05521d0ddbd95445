#include "Script.h"

#include "EventLog.h"
#include "PlayerFields.h"
#include "VornNames.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

const double DEFAULT_EVENT_LIMIT_MS = 5000.0;
const double DEFAULT_QUIET_MS = 1000.0;
const double DEFAULT_END_LIMIT_MS = 60000.0;
// Longer than any run; --timeout is what limits it.
const double FOREVER_MS = 1e12;

struct SyntaxError {
    std::string message;
};

class Tokens {
public:
    explicit Tokens(std::vector<std::string> words)
        : m_Words(std::move(words))
    {
    }

    bool Empty() const { return m_Next >= m_Words.size(); }
    size_t Left() const { return m_Words.size() - m_Next; }

    std::string Word(const char* what)
    {
        if (Empty())
            throw SyntaxError{std::string("missing ") + what};
        return m_Words[m_Next++];
    }

    double Number(const char* what)
    {
        std::string word = Word(what);
        char* end = nullptr;
        double value = std::strtod(word.c_str(), &end);
        if (word.empty() || *end != '\0' || !std::isfinite(value))
            throw SyntaxError{std::string(what) + " must be a number, not '" + word + "'"};
        return value;
    }

    double AtLeast(const char* what, double minimum)
    {
        double value = Number(what);
        if (value < minimum)
            throw SyntaxError{std::string(what) + " must not be below " + Format(minimum)};
        return value;
    }

    // A trailing "KEYWORD MS", else the default.
    double Limit(const char* keyword, double fallback)
    {
        if (Empty())
            return fallback;
        std::string word = Word(keyword);
        if (word != keyword)
            throw SyntaxError{"expected '" + std::string(keyword) + " MS', not '" + word + "'"};
        if (!Empty() && m_Words[m_Next] == "forever") {
            ++m_Next;
            return FOREVER_MS;
        }
        return AtLeast("the time limit", 0.0);
    }

    void End()
    {
        if (!Empty())
            throw SyntaxError{"unexpected '" + m_Words[m_Next] + "'"};
    }

    // Takes off a trailing "-> N".
    bool TakeResult(int& result)
    {
        if (m_Words.size() < 2 || m_Words[m_Words.size() - 2] != "->")
            return false;
        const std::string& word = m_Words.back();
        char* end = nullptr;
        long value = std::strtol(word.c_str(), &end, 10);
        if (word.empty() || *end != '\0')
            throw SyntaxError{"'->' wants a result such as 0 or -1, not '" + word + "'"};
        result = static_cast<int>(value);
        m_Words.resize(m_Words.size() - 2);
        return true;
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
        text << value;
        return text.str();
    }

private:
    std::vector<std::string> m_Words;
    size_t m_Next = 0;
};

enum class Use { None, Creates, Destroys, Needs };

typedef void (*Parser)(Tokens&, ScriptCommand&);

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
        if (equals == std::string::npos || equals == 0)
            throw SyntaxError{"arguments are NAME=VALUE, not '" + pair + "'"};
        command.arguments.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    }
}

void OneNumber(Tokens& tokens, ScriptCommand& command)
{
    command.numbers.push_back(tokens.Number("the value"));
    tokens.End();
}

void OneDuration(Tokens& tokens, ScriptCommand& command)
{
    command.numbers.push_back(tokens.AtLeast("the milliseconds", 0.0));
    tokens.End();
}

void Factor(Tokens& tokens, ScriptCommand& command)
{
    command.numbers.push_back(tokens.AtLeast("the factor", 0.01));
    tokens.End();
}

void Rectangles(Tokens& tokens, ScriptCommand& command)
{
    if (tokens.Left() != 4 && tokens.Left() != 8)
        throw SyntaxError{"rect wants X Y W H, or X Y W H X Y W H for two rectangles"};
    while (!tokens.Empty())
        command.numbers.push_back(tokens.Number("a rectangle's value"));
    if (command.numbers.size() == 4)
        command.numbers.insert(command.numbers.end(), command.numbers.begin(), command.numbers.end());
}

void Text(Tokens& tokens, ScriptCommand& command)
{
    std::string text;
    while (!tokens.Empty())
        text += (text.empty() ? "" : " ") + tokens.Word("text");
    command.words.push_back(text);
}

void Words(Tokens& tokens, ScriptCommand& command)
{
    command.words.push_back(tokens.Word("a media type"));
    while (!tokens.Empty())
        command.words.push_back(tokens.Word("a codec"));
}

int EventType(Tokens& tokens)
{
    std::string word = tokens.Word("an event");
    int type = EventLog::TypeFromWord(word.c_str());
    if (type < 0)
        throw SyntaxError{"unknown event '" + word + "' (seek-complete, playback-end, video-resize, ...)"};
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
    } COMPARISONS[] = {{"==", Comparison::Equal},       {"!=", Comparison::NotEqual},
                       {"<", Comparison::Less},         {"<=", Comparison::LessOrEqual},
                       {">", Comparison::Greater},      {">=", Comparison::GreaterOrEqual}};
    std::string word = tokens.Word("a comparison");
    for (const auto& entry : COMPARISONS) {
        if (word == entry.text)
            return entry.comparison;
    }
    throw SyntaxError{"unknown comparison '" + word + "' (==, !=, <, <=, >, >=)"};
}

// Values up to an optional "within MS"; "nan" stands for no duration.
void ExpectedNumbers(Tokens& tokens, ScriptCommand& command, size_t count)
{
    for (size_t index = 0; index < count; ++index) {
        if (tokens.Empty() || (tokens.Left() == 2 && tokens.Has("within")))
            throw SyntaxError{"expected " + std::to_string(count) + " value(s) to compare with"};
        std::string word = tokens.Word("a value");
        if (word == "nan") {
            command.numbers.push_back(std::nan(""));
            continue;
        }
        char* end = nullptr;
        command.numbers.push_back(std::strtod(word.c_str(), &end));
        if (*end != '\0')
            throw SyntaxError{"'" + word + "' is no number"};
    }
}

void ExpectValue(Tokens& tokens, ScriptCommand& command)
{
    command.comparison = ComparisonFrom(tokens);
    ExpectedNumbers(tokens, command, 1);
    command.limitMs = tokens.Limit("within", 0.0);
    tokens.End();
}

void ExpectPlayer(Tokens& tokens, ScriptCommand& command)
{
    std::string name = tokens.Word("a field");
    const PlayerFields::Field* field = PlayerFields::Find(name.c_str());
    if (field == nullptr)
        throw SyntaxError{"unknown player field '" + name + "' (" + PlayerFields::Names() + ")"};
    command.words.push_back(name);
    command.comparison = ComparisonFrom(tokens);
    bool ordered = command.comparison != Comparison::Equal && command.comparison != Comparison::NotEqual;
    if ((field->count > 1 || field->isState) && ordered)
        throw SyntaxError{"'" + name + "' can only be compared with == or !="};
    if (field->isState) {
        std::string state = tokens.Word("a state");
        int value = VornNames::StateFromName(state.c_str());
        if (value == 0)
            throw SyntaxError{"unknown state '" + state + "'"};
        command.numbers.push_back(value);
    } else {
        ExpectedNumbers(tokens, command, field->count);
    }
    command.limitMs = tokens.Limit("within", 0.0);
    tokens.End();
}

const Rule RULES[] = {
    {"new", Verb::New, Use::Creates, true, Arguments},
    {"destroy", Verb::Destroy, Use::Destroys, true, NoMore},
    {"play", Verb::Play, Use::Needs, true, NoMore},
    {"pause", Verb::Pause, Use::Needs, true, NoMore},
    {"seek", Verb::Seek, Use::Needs, true, OneNumber},
    {"volume", Verb::Volume, Use::Needs, true, OneNumber},
    {"rate", Verb::Rate, Use::Needs, true, OneNumber},
    {"rect", Verb::Rect, Use::Needs, true, Rectangles},
    {"position", Verb::Position, Use::Needs, false, NoMore},
    {"duration", Verb::Duration, Use::Needs, false, NoMore},
    {"poll", Verb::Poll, Use::Needs, false, OneDuration},
    {"wait", Verb::Wait, Use::None, false, OneDuration},
    {"echo", Verb::Echo, Use::None, false, Text},
    {"canplay", Verb::CanPlay, Use::None, true, Words},
    {"speedup", Verb::Speedup, Use::None, false, Factor},
    {"expect-event", Verb::ExpectEvent, Use::Needs, false, ExpectEvent},
    {"expect-no-event", Verb::ExpectNoEvent, Use::Needs, false, ExpectNoEvent},
    {"expect-end", Verb::ExpectEnd, Use::Needs, false, ExpectEnd},
    {"expect-position", Verb::ExpectPosition, Use::Needs, false, ExpectValue},
    {"expect-duration", Verb::ExpectDuration, Use::Needs, false, ExpectValue},
    {"expect-player", Verb::ExpectPlayer, Use::None, false, ExpectPlayer},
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
    while (stream >> word && word[0] != '#')
        words.push_back(word);
    for (const std::string& kept : words)
        text += (text.empty() ? "" : " ") + kept;
    return words;
}

void CheckElement(const Rule& rule, const std::string& name, std::set<std::string>& alive)
{
    bool exists = alive.count(name) != 0;
    if (rule.use == Use::Creates && exists)
        throw SyntaxError{"element '" + name + "' exists already"};
    if (rule.use != Use::Creates && !exists)
        throw SyntaxError{"unknown element '" + name + "'"};
    if (rule.use == Use::Creates)
        alive.insert(name);
    if (rule.use == Use::Destroys)
        alive.erase(name);
}

ScriptCommand ParseLine(std::vector<std::string> words, std::set<std::string>& alive)
{
    ScriptCommand command;
    const Rule* rule = FindRule(words[0]);
    if (rule == nullptr)
        throw SyntaxError{"unknown command '" + words[0] + "'"};
    command.verb = rule->verb;
    Tokens tokens(std::vector<std::string>(words.begin() + 1, words.end()));
    command.checkResult = rule->result && tokens.TakeResult(command.expectedResult);
    if (rule->use != Use::None) {
        command.element = tokens.Word("an element name");
        CheckElement(*rule, command.element, alive);
    }
    rule->parse(tokens, command);
    return command;
}

} // namespace

bool Script::Parse(const std::string& text, const std::string& source, std::vector<ScriptCommand>& commands,
                   std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    std::set<std::string> alive;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string kept;
        std::vector<std::string> words = Split(line, kept);
        if (words.empty())
            continue;
        try {
            ScriptCommand command = ParseLine(words, alive);
            command.line = number;
            command.text = kept;
            commands.push_back(command);
        } catch (const SyntaxError& syntax) {
            error = source + ":" + std::to_string(number) + ": " + syntax.message;
            return false;
        }
    }
    return true;
}

const char* Script::ComparisonText(Comparison comparison)
{
    static const char* const TEXTS[] = {"==", "!=", "<", "<=", ">", ">="};
    return TEXTS[static_cast<int>(comparison)];
}

// NaN equals NaN here: "expect-duration a == nan" asks for no duration.
bool Script::Compare(double seen, Comparison comparison, double wanted)
{
    if (std::isnan(seen) || std::isnan(wanted)) {
        bool both = std::isnan(seen) && std::isnan(wanted);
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
    return false;
}
