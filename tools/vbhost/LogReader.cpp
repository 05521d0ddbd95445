// SPDX-License-Identifier: MIT
#include "LogReader.h"

#include "EventLog.h"
#include "VornNames.h"
#include "ovb_backend.h"
#include "vornstbapi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The index is the level number that Line hands to Plugin: 0 makes an Error item, and 1 is the
// level at which the controller's Play line is read. Keep the order. The blank belongs to the tag,
// so the signature starts right behind it.
const char* const LEVELS[] = { "[ERROR] ", "[INFO] ", "[DEBUG] ", "[VERBOSE] " };

// Plugin compares these with the log's text as whole strings, so each must match what the plug-in
// prints to the last blank. A signature that matches nothing here passes without a note.
const char* const SIG_NEW = "int g_new(OVB_t*, int, char**, char**, int)";
const char* const SIG_DESTROY = "int g_destroy(OVB_t*)";
const char* const SIG_CANPLAY = "int VideoCanPlayType(const char*, int, const char**)";
const char* const SIG_RECT = "int PluginInstance::SetDisplayRect(OVB_Rect, OVB_Rect, void*)";
const char* const SIG_PROXY_URL = "virtual void PlaybackControllerProxy::SetPlaybackUrl(std::string)";
const char* const SIG_CONTROLLER_PLAY = "virtual bool PlaybackController::Play()";
const char* const SIG_REPORT = "void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
                               "vornstbapi_playbackState, vornstbapi_playbackEvent)";
const char* const SIG_HANDLER = "static void PluginInstance::PlaybackEventHandler(IPlaybackController::"
                                "PlaybackEvents&, void*)";
const char* const SIG_PROXY_RESET = "void PlaybackControllerProxy::Reset()";
const char* const SIG_DELIVER = "void PluginInstance::DeliverPlaybackEvent(OVB_EventType)";

// The browser's commands that name no element in their line, with the
// command they become.
const struct {
    const char* signature;
    const char* call;
    // True when the message must be exactly one number, which becomes the item's only entry in
    // numbers.
    bool number;
} COMMANDS[] = { { "int g_play(OVB_t*)", "play", false }, { "int g_pause(OVB_t*)", "pause", false },
    { "int g_set_position(OVB_t*, double)", "seek", true }, { "int g_set_volume(OVB_t*, double)", "volume", true },
    { "int g_set_playback_rate(OVB_t*, double)", "rate", true } };

// Lines of the controller itself: a command that reaches one of them went
// to the element that owns the player, not to a waiting one.
const char* const CONTROLLER_PREFIXES[] = { "virtual bool PlaybackController::", "bool PlaybackController::" };

bool StartsWith(const std::string& text, size_t at, const char* prefix)
{
    // A text shorter than the prefix compares unequal. `at` must not lie beyond the end of the
    // text, because compare throws then.
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

bool AllDigits(const std::string& text, size_t at, size_t count)
{
    // The length is checked first, so TimePrefix can call this on a line of any length and gets
    // false for a short one.
    if (at + count > text.size())
        return false;
    for (size_t index = at; index < at + count; ++index) {
        if (text[index] < '0' || text[index] > '9')
            return false;
    }
    return true;
}

int Number(const std::string& text, size_t at, size_t count)
{
    // Callers have checked with AllDigits that these are digits, six at most, so the value fits an
    // int.
    return std::atoi(text.substr(at, count).c_str());
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long DaysFromCivil(int year, int month, int day)
{
    // The year is counted from March, which puts the leap day at its very end. January and
    // February belong to the year before: 2027-01-01 is counted in 2026.
    year -= month <= 2 ? 1 : 0;
    // Division truncates towards zero, so a negative year is first moved down by 399: year -1
    // falls in era -1, with yearOfEra 399.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yearOfEra = year - era * 400;
    // From March on, every five months have 153 days, and the integer division spreads them. For
    // January the month index is 10: (1530 + 2) / 5 = 306, plus day 1, minus 1, gives 306.
    const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 2027-01-01: era 5 and dayOfEra 9490 + 6 - 0 + 306 = 9802 give 730485 + 9802 - 719468 =
    // 20819.
    return era * 146097 + dayOfEra - 719468;
}

// "12.345678 " or "2027-01-01T15:26:03.123456Z ", then a thread's name and
// a blank. Returns where the line proper starts (0: no prefix) and the time.
size_t TimePrefix(const std::string& line, double& seconds, bool& absolute)
{
    size_t at = 0;
    // The digits and the length are tested before any single character is read, so the fixed
    // positions up to 27 exist. The UTC form must go first, but a line that fails it can still be
    // the form in seconds.
    if (AllDigits(line, 0, 4) && line.size() > 27 && line[4] == '-' && line[7] == '-' && line[10] == 'T'
        && line[13] == ':' && line[16] == ':' && line[19] == '.' && AllDigits(line, 5, 2) && AllDigits(line, 8, 2)
        && AllDigits(line, 11, 2) && AllDigits(line, 14, 2) && AllDigits(line, 17, 2) && AllDigits(line, 20, 6)
        && line[26] == 'Z' && line[27] == ' ') {
        const long days = DaysFromCivil(Number(line, 0, 4), Number(line, 5, 2), Number(line, 8, 2));
        seconds = static_cast<double>(days) * 86400.0 + Number(line, 11, 2) * 3600.0 + Number(line, 14, 2) * 60.0
            + Number(line, 17, 2) + Number(line, 20, 6) / 1e6;
        absolute = true;
        at = 28;
    } else {
        // For "12.345678 main " digits is 2: the point is at 2, the fraction at 3 to 8, the blank
        // at 9, and the thread's name starts at digits + 8 = 10. Twelve or more leading digits are
        // not taken as a time.
        size_t digits = 0;
        while (digits < line.size() && digits < 12 && line[digits] >= '0' && line[digits] <= '9')
            ++digits;
        if (digits == 0 || digits >= 12 || line.size() <= digits + 8 || line[digits] != '.'
            || !AllDigits(line, digits + 1, 6) || line[digits + 7] != ' ')
            return 0;
        seconds = std::strtod(line.substr(0, digits + 7).c_str(), nullptr);
        absolute = false;
        at = digits + 8;
    }
    // The name must be one or more lower-case letters and a blank. Without it the whole prefix is
    // refused, although `seconds` may already be set, so a caller may use the time only when the
    // result is not 0.
    size_t name = at;
    while (at < line.size() && line[at] >= 'a' && line[at] <= 'z')
        ++at;
    if (at == name || at >= line.size() || line[at] != ' ')
        return 0;
    return at + 1;
}

// The text between the first quote and the last one: 'sim://x?y'.
bool Quoted(const std::string& message, std::string& value)
{
    size_t first = message.find('\'');
    size_t last = message.rfind('\'');
    // A single quote character is both first and last, and holds no text. Taking the outermost
    // pair keeps a URL that has a quote inside it whole.
    if (first == std::string::npos || last == first)
        return false;
    value = message.substr(first + 1, last - first - 1);
    return true;
}

// 'a' 'b' 'c': `count` quoted words separated by one blank.
bool QuotedWords(const std::string& message, size_t count, std::vector<std::string>& words)
{
    words.clear();
    size_t at = message.find('\'');
    while (at != std::string::npos && words.size() < count) {
        // Each word but the last ends at the next "' '", and the last one at the final quote of
        // the message, so only the last may contain quotes of that pattern. In "'a' 'b'" the first
        // end is 2, and end + 2 = 4 is the opening quote of b.
        size_t end = words.size() + 1 < count ? message.find("' '", at + 1) : message.rfind('\'');
        if (end == std::string::npos || end <= at)
            return false;
        words.push_back(message.substr(at + 1, end - at - 1));
        at = words.size() < count ? end + 2 : std::string::npos;
    }
    return words.size() == count;
}

int StateNumber(const std::string& name)
{
    // Report treats a result of 0 as an unknown state.
    return VornNames::StateFromName(name.c_str());
}

int PlayerEventNumber(const std::string& name)
{
    // The names are searched from the first constant to the last, so an event added after the last
    // one is found only when this bound moves with it. 0 means unknown to Report.
    for (int event = VORNSTBAPI_EVENT_NONE; event <= VORNSTBAPI_EVENT_ERROR_MEDIA_PERMISSION_DENIED; ++event) {
        if (name == VornNames::EventName(event))
            return event;
    }
    return 0;
}

int BrowserEventNumber(const std::string& name)
{
    for (int type = OVB_EVENT_PROGRESS; type <= OVB_EVENT_SEEK_COMPLETE; ++type) {
        if (name == EventLog::TypeName(type))
            return type;
    }
    // Unknown is -1 here, not 0 as for the player's events, and Deliver tests for a negative
    // number.
    return -1;
}

bool ParseNumbers(const std::string& text, std::vector<double>& numbers, const char* separators)
{
    // Exactly one separator is taken between two numbers; strtod itself skips blanks after it. A
    // separator at the very end is accepted, an empty text is not. With no separators given, as
    // for the commands, anything behind the first number makes the parse fail.
    numbers.clear();
    const char* at = text.c_str();
    while (*at != '\0') {
        char* end = nullptr;
        double value = std::strtod(at, &end);
        // strtod also accepts "inf" and "nan" and returns infinity on overflow, so these are
        // refused here.
        if (end == at || !std::isfinite(value))
            return false;
        numbers.push_back(value);
        at = end;
        if (*at == '\0')
            break;
        if (std::strchr(separators, *at) == nullptr)
            return false;
        ++at;
    }
    return !numbers.empty();
}

} // namespace

FieldLog LogReader::ReadAll(const std::string& text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Only the last line can lack its newline. A log that ends with one yields no extra empty
        // line, because start then equals the size.
        bool cut = end == std::string::npos;
        std::string line = text.substr(start, cut ? std::string::npos : end - start);
        // Lines count from 1. Alive depends on this: a destroyedLine of 0 means that the element
        // still exists.
        ++m_Line;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a cut line that begins with a tag and has no complete signature is dropped here.
        // Other cut lines are still read, as their message may be whole.
        if (cut && !line.empty() && line[0] == '[' && line.find("): ") == std::string::npos)
            Skip("cut short (the log ends inside the line)");
        else
            Line(line);
        start = cut ? text.size() : end + 1;
    }
    // Settle comes first, since it can add the last command to m_Unsure, which Resolve then
    // empties. Both can add notes for earlier lines, hence the sort after them; being stable, it
    // keeps the order of notes on the same line.
    Settle();
    Resolve(-1);
    std::stable_sort(m_Log.notes.begin(), m_Log.notes.end(),
        [](const FieldNote& first, const FieldNote& second) { return first.line < second.line; });
    m_Log.lines = static_cast<size_t>(m_Line);
    // Added after the sort and past the cap, so the summary stays last and the list can hold
    // MAX_NOTES + 1 notes.
    if (m_Dropped > 0) {
        FieldNote note;
        note.line = m_Line;
        note.why = std::to_string(m_Dropped) + " more lines skipped or guessed, not listed";
        m_Log.notes.push_back(note);
    }
    return m_Log;
}

void LogReader::Line(const std::string& raw)
{
    double seconds = -1.0;
    bool absolute = false;
    size_t start = TimePrefix(raw, seconds, absolute);
    if (start > 0) {
        // The first absolute time becomes second 0: after 15:26:03.123456, a line at
        // 15:26:04.123456 is at 1.0. Times in seconds are taken as they are.
        if (absolute && m_Base < 0.0)
            m_Base = seconds;
        m_Seconds = absolute ? seconds - m_Base : seconds;
        m_Log.timed = true;
    } else {
        // -1 marks the items of this line as having no time; the time of the line before is not
        // carried on.
        m_Seconds = -1.0;
    }
    const std::string line = raw.substr(start);
    for (int level = 0; level < 4; ++level) {
        if (!StartsWith(line, 0, LEVELS[level]))
            continue;
        size_t begin = std::strlen(LEVELS[level]);
        // The signature ends at the first ": " after its closing parenthesis.
        size_t colon = line.find("): ", begin);
        // A line may end in "):" with no message. bareEnd is then the index of the colon, so the
        // signature keeps its parenthesis and the message is empty. 0 means that neither form was
        // found.
        size_t bareEnd = line.size() >= 2 && line.compare(line.size() - 2, 2, "):") == 0 ? line.size() - 1 : 0;
        size_t end = colon != std::string::npos ? colon + 1 : bareEnd;
        if (end == 0) {
            Skip("a level tag without a signature and its message (cut short?)");
            return;
        }
        // For "[INFO] void f(int): hi" the signature is "void f(int)", and end + 2 steps over the
        // colon and the blank to "hi".
        Plugin(level, line.substr(begin, end - begin), end + 2 <= line.size() ? line.substr(end + 2) : "");
        return;
    }
    // These lines are passed over without a note; whatever else has no level tag gets one.
    if (line.empty() || line[0] == '*' || StartsWith(line, 0, "arg = ") || StartsWith(line, 0, "[CC]"))
        return;
    Skip("not a line of the plug-in");
}

void LogReader::Plugin(int level, const std::string& signature, const std::string& message)
{
    // The Error item is extra: the line goes on through the dispatch below and may also be a
    // command or another known line.
    if (level == 0) {
        FieldItem& error = Add(FieldKind::Error);
        error.text = signature + ": " + message;
    }
    if (Command(signature, message))
        return;
    // The level matters for two of these: the controller's Play line is read for a URL only at the
    // info level, and an error line of the report function is no report.
    if (signature == SIG_NEW)
        New(message);
    else if (signature == SIG_DESTROY)
        Destroy(message);
    else if (signature == SIG_CANPLAY)
        CanPlay(message);
    else if (signature == SIG_RECT)
        Rect(message);
    else if (signature == SIG_PROXY_URL)
        PlayUrl(message, true);
    else if (signature == SIG_CONTROLLER_PLAY && level == 1)
        PlayUrl(message, false);
    else if (signature == SIG_REPORT && level != 0)
        Report(message);
    else if (signature == SIG_HANDLER)
        m_Handler = message.find("' ") != std::string::npos ? message.substr(message.rfind("' ") + 2) : "";
    else if (signature == SIG_DELIVER)
        Deliver(message);
    // This runs for the lines that follow a command, until Settle or PlayUrl closes it. The report
    // function's signature starts with "void", so a report that happens to come in between does
    // not count as proof that the command reached the controller.
    for (const char* prefix : CONTROLLER_PREFIXES) {
        if (m_Pending >= 0 && StartsWith(signature, 0, prefix))
            m_PendingReachedController = true;
    }
    if (m_Pending >= 0 && signature == SIG_PROXY_RESET)
        m_PendingReachedController = true;
}

bool LogReader::Command(const std::string& signature, const std::string& message)
{
    for (const auto& command : COMMANDS) {
        if (signature != command.signature)
            continue;
        // A new command ends the time in which lines can tell something about the one before, so
        // that one gets its element now.
        Settle();
        std::vector<double> numbers;
        // The line is used up even without its number: returning true keeps Plugin from trying it
        // as something else.
        if (command.number && !ParseNumbers(message, numbers, "")) {
            Skip(std::string("no number in the ") + command.call + " command");
            return true;
        }
        // From here on PlayUrl stops inferring plays from the controller's lines, which would
        // count each logged play twice.
        m_SawCommands = true;
        FieldItem& item = Add(FieldKind::Call);
        item.call = command.call;
        item.numbers = numbers;
        // An index, not a pointer or reference, because later items can move the vector's storage.
        m_Pending = static_cast<int>(m_Log.items.size()) - 1;
        m_PendingReachedController = false;
        return true;
    }
    return false;
}

void LogReader::New(const std::string& message)
{
    if (StartsWith(message, 0, "argc ")) {
        // Settling before the element is added keeps an earlier command from being given to an
        // element that did not exist yet.
        Settle();
        FieldElement element;
        // Destroyed elements stay in the list, so the size gives a name that is not used again:
        // v1, v2 and so on.
        element.name = "v" + std::to_string(m_Log.elements.size() + 1);
        element.createdLine = m_Line;
        m_Log.elements.push_back(element);
        m_Making = static_cast<int>(m_Log.elements.size()) - 1;
        FieldItem& item = Add(FieldKind::Call);
        item.call = "new";
        item.element = element.name;
        return;
    }
    // The argument and instance lines mean something only between an "argc " line and the
    // "instance " line that ends the creation.
    if (m_Making < 0)
        return;
    FieldElement& element = m_Log.elements[m_Making];
    std::vector<std::string> words;
    if (!message.empty() && message[0] == '\t' && QuotedWords(message, 2, words)) {
        // Searched from the end, because events and errors logged during g_new may stand after the
        // "new" item.
        for (size_t index = m_Log.items.size(); index-- > 0;) {
            if (m_Log.items[index].call == "new" && m_Log.items[index].element == element.name) {
                m_Log.items[index].arguments.emplace_back(words[0], words[1]);
                break;
            }
        }
        // The URL is also kept on the element, where ElementByUrl looks when a play names it.
        if (words[0] == "url")
            element.url = words[1];
    } else if (StartsWith(message, 0, "instance ")) {
        element.instance = message.substr(9);
        m_Making = -1;
    }
}

// g_destroy names the browser's handle, which no other line does: the
// element is the owner when the proxy it takes along gives up the player
// (its Reset line), else one that does not own it.
void LogReader::Destroy(const std::string& message)
{
    if (!StartsWith(message, 0, "instance "))
        return;
    Settle();
    FieldItem& item = Add(FieldKind::Call);
    item.call = "destroy";
    // The element stays open until the next command, so that a Reset line in between can show that
    // the owner was destroyed.
    m_Pending = static_cast<int>(m_Log.items.size()) - 1;
    m_PendingReachedController = false;
}

void LogReader::CanPlay(const std::string& message)
{
    std::string value;
    // One query spans several lines: the type, then tabbed quoted words, then "yes" or "no".
    // Cutting at the last comma keeps quotes behind it out of the type. The item is never pending,
    // as it concerns no element.
    if (StartsWith(message, 0, "type ") && Quoted(message.substr(0, message.rfind(',')), value)) {
        Settle();
        FieldItem& item = Add(FieldKind::Call);
        item.call = "canplay";
        item.words.push_back(value);
        m_CanPlayItem = static_cast<int>(m_Log.items.size()) - 1;
    } else if (m_CanPlayItem >= 0 && !message.empty() && message[0] == '\t' && Quoted(message, value)) {
        m_Log.items[m_CanPlayItem].words.push_back(value);
    } else if (m_CanPlayItem >= 0 && (message == "yes" || message == "no")) {
        m_Log.items[m_CanPlayItem].result = message == "yes" ? 1 : 0;
        m_Log.items[m_CanPlayItem].hasResult = true;
        m_CanPlayItem = -1;
    }
}

void LogReader::Rect(const std::string& message)
{
    Settle();
    std::vector<double> numbers;
    // The last word of the message is not part of the rectangles. "0 0 640 360/0 0 1280 720 x"
    // loses " x" and gives eight numbers; a slash must directly follow its number.
    std::string rects = message.substr(0, message.rfind(' '));
    if (!ParseNumbers(rects, numbers, "/ ") || numbers.size() != 8) {
        Skip("a display rectangle that is not eight numbers");
        return;
    }
    FieldItem& item = Add(FieldKind::Call);
    item.call = "rect";
    item.numbers = numbers;
    m_Pending = static_cast<int>(m_Log.items.size()) - 1;
    m_PendingReachedController = false;
}

// A play names its element by its URL: the proxy's line at the verbose
// level. At the info level the browser's calls are not in the log, and
// the controller's line of each start or resume stands for the play.
void LogReader::PlayUrl(const std::string& message, bool proxy)
{
    std::string url;
    if (!Quoted(message, url)) {
        Skip("a URL line without its quotes (cut short?)");
        return;
    }
    int index = ElementByUrl(url);
    // A logged play is waiting for its element. If the URL belongs to no living element, the item
    // keeps an empty name and the owner stays as it was.
    if (m_Pending >= 0 && m_Log.items[m_Pending].call == "play") {
        if (index >= 0) {
            m_Log.items[m_Pending].element = Name(index);
            // Unsure commands were meant for elements not owning the player, so only a play by
            // another element settles them. The owner playing again says nothing about them.
            if (index != m_Owner)
                Resolve(index);
            m_Owner = index;
        }
        m_Pending = -1;
        return;
    }
    // With the commands in the log, a URL line without a waiting play is not a new call. The
    // proxy's line alone never stands for one.
    if (proxy || m_SawCommands)
        return;
    // The log may begin after the element was made, or omit its creation, so an element with just
    // this URL is added, together with a "new" item to precede its play.
    if (index < 0) {
        FieldElement element;
        element.name = "v" + std::to_string(m_Log.elements.size() + 1);
        element.url = url;
        element.createdLine = m_Line;
        m_Log.elements.push_back(element);
        index = static_cast<int>(m_Log.elements.size()) - 1;
        FieldItem& made = Add(FieldKind::Call);
        made.call = "new";
        made.element = element.name;
        made.arguments.emplace_back("url", url);
        Guess(m_Line, "a new of " + element.name + " with its URL only (" + url + "), before its first play");
    }
    FieldItem& item = Add(FieldKind::Call);
    item.call = "play";
    item.element = Name(index);
    m_Owner = index;
    Guess(m_Line, "a play of " + item.element + " read from the controller's line (the call is below the level)");
}

void LogReader::Report(const std::string& message)
{
    std::vector<std::string> words;
    if (!QuotedWords(message, 3, words)) {
        Skip("a report without its two states and event (cut short?)");
        return;
    }
    FieldItem item;
    item.previous = StateNumber(words[0]);
    item.next = StateNumber(words[1]);
    item.event = PlayerEventNumber(words[2]);
    // All three are checked before Add, so a bad report leaves a note but no half-filled item.
    if (item.previous == 0 || item.next == 0 || item.event == 0) {
        Skip("a report with a state or event this reader does not know");
        return;
    }
    FieldItem& added = Add(FieldKind::Report);
    added.previous = item.previous;
    added.next = item.next;
    added.event = item.event;
}

void LogReader::Deliver(const std::string& message)
{
    std::string name;
    if (!StartsWith(message, 0, "browser video event ") || !Quoted(message, name) || BrowserEventNumber(name) < 0) {
        Skip("a browser event this reader does not know");
        return;
    }
    int index = -1;
    bool during = false;
    // While g_new is under way, the instance is not known yet, so the event goes to the element
    // being made and is marked as sent during the call.
    if (m_Making >= 0) {
        index = m_Making;
        during = true;
    } else if (!m_Handler.empty()) {
        index = ElementByInstance(m_Handler);
    }
    // A handler line serves one event only; otherwise a later event without its own would go to
    // the wrong element.
    m_Handler.clear();
    if (index < 0) {
        index = m_Owner;
        // With a single element there is nothing to choose between, so no note is made. Without an
        // owner the item's element stays empty.
        if (m_Log.elements.size() > 1)
            Guess(m_Line, "the event's element: the player's owner (no handler line with its instance)");
    }
    FieldItem& item = Add(FieldKind::Event);
    item.type = BrowserEventNumber(name);
    item.duringCall = during;
    item.element = index >= 0 ? Name(index) : "";
}

// A command whose element no line named: one that reached the controller
// went to the owner; one that stayed in a waiting element's stub went to
// an element that does not own the player. Among several of those, the
// one that plays next is taken (settings are given before the play), and
// without a play the latest made.
void LogReader::Settle()
{
    if (m_Pending < 0)
        return;
    const int pending = m_Pending;
    // Cleared before the early returns, so a command is settled only once.
    m_Pending = -1;
    FieldItem& item = m_Log.items[pending];
    if (!item.element.empty())
        return;
    // The living elements that do not own the player, in the order they were made, so back() is
    // the latest.
    std::vector<int> others;
    for (size_t index = 0; index < m_Log.elements.size(); ++index) {
        if (Alive(static_cast<int>(index)) >= 0 && static_cast<int>(index) != m_Owner)
            others.push_back(static_cast<int>(index));
    }
    // If v1 owns the player and v2 and v3 wait, a volume command that reached the controller goes
    // to v1. One that did not goes to v3 for now and into m_Unsure; if v2 plays next, Resolve
    // moves it to v2.
    bool owner = m_Owner >= 0 && (m_PendingReachedController || others.empty());
    int chosen = owner ? m_Owner : others.empty() ? -1 : others.back();
    if (chosen < 0) {
        Guess(item.line, item.call + " of no element the log knows");
        return;
    }
    item.element = Name(chosen);
    if (!owner && others.size() > 1)
        m_Unsure.push_back(pending);
    if (item.call == "play")
        m_Owner = chosen;
    // A destroyed element no longer takes commands or matches a URL, and if it was the owner, the
    // player has none until the next play.
    if (item.call == "destroy") {
        m_Log.elements[chosen].destroyedLine = item.line;
        m_Owner = m_Owner == chosen ? -1 : m_Owner;
    }
}

// The commands whose element was one of several: `player` is the element
// that played next, or -1 at the end of the log.
void LogReader::Resolve(int player)
{
    for (int index : m_Unsure) {
        FieldItem& item = m_Log.items[index];
        bool destroyed = item.call == "destroy";
        // A destroy keeps its first choice: that element is already marked as destroyed, and one
        // that plays afterwards cannot be the one that went.
        if (player >= 0 && !destroyed && Alive(player) >= 0) {
            item.element = Name(player);
            Guess(item.line, item.call + " of " + item.element + ", the element that played next");
        } else {
            Guess(item.line, item.call + " of " + item.element + ", the latest element not owning the player");
        }
    }
    m_Unsure.clear();
}

FieldItem& LogReader::Add(FieldKind kind)
{
    // The item takes the line and time being read. The returned reference holds only until the
    // next Add, which may move the items.
    FieldItem item;
    item.kind = kind;
    item.line = m_Line;
    item.seconds = m_Seconds;
    m_Log.items.push_back(item);
    return m_Log.items.back();
}

int LogReader::ElementByUrl(const std::string& url) const
{
    // Backwards, so the latest of several elements with one URL wins; destroyed ones are left out
    // because a page can use a URL again.
    for (size_t index = m_Log.elements.size(); index-- > 0;) {
        if (m_Log.elements[index].url == url && Alive(static_cast<int>(index)) >= 0)
            return static_cast<int>(index);
    }
    return -1;
}

int LogReader::ElementByInstance(const std::string& instance) const
{
    // Destroyed elements still match here, unlike in ElementByUrl, and the latest wins if an
    // instance value comes back. An empty instance must not be passed: it would match elements
    // whose instance line was never seen.
    for (size_t index = m_Log.elements.size(); index-- > 0;) {
        if (m_Log.elements[index].instance == instance)
            return static_cast<int>(index);
    }
    return -1;
}

void LogReader::Skip(const std::string& why)
{
    Note(m_Line, false, why);
}

void LogReader::Guess(int line, const std::string& why)
{
    // The line is passed in, because a guess often concerns an earlier command than the line being
    // read.
    Note(line, true, why);
}

void LogReader::Note(int line, bool guessed, const std::string& why)
{
    // The cap counts notes in the order they are made, not by line number; the rest are only
    // counted for ReadAll's summary.
    if (m_Log.notes.size() >= MAX_NOTES) {
        ++m_Dropped;
        return;
    }
    FieldNote note;
    note.line = line;
    note.guessed = guessed;
    note.why = why;
    m_Log.notes.push_back(note);
}

FieldLog LogReader::Read(const std::string& text)
{
    // A fresh reader for each log, so no owner, base time or open command carries over from
    // another.
    LogReader reader;
    return reader.ReadAll(text);
}
