#include "ScriptRunner.h"

#include "PlayerFields.h"
#include "VornNames.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// How often a wait looks at the plug-in's answers when no event wakes it.
const std::chrono::milliseconds TICK(50);

std::string Number(double value)
{
    if (std::isnan(value))
        return "nan";
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", value);
    std::string formatted(text);
    formatted.erase(formatted.find_last_not_of('0') + 1);
    if (formatted.back() == '.')
        formatted.pop_back();
    return formatted;
}

std::string Numbers(const std::vector<double>& values)
{
    std::string text;
    for (double value : values)
        text += (text.empty() ? "" : " ") + Number(value);
    return text;
}

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f s", seconds);
    return text;
}

OVB_Rect Rectangle(const std::vector<double>& numbers, size_t first)
{
    return OVB_Rect{static_cast<int32_t>(numbers[first]), static_cast<int32_t>(numbers[first + 1]),
                    static_cast<int32_t>(numbers[first + 2]), static_cast<int32_t>(numbers[first + 3])};
}

bool AllCompare(const std::vector<double>& seen, Comparison comparison, const std::vector<double>& wanted)
{
    bool equal = seen.size() == wanted.size();
    for (size_t index = 0; equal && index < seen.size(); ++index)
        equal = Script::Compare(seen[index], Comparison::Equal, wanted[index]);
    if (comparison == Comparison::Equal)
        return equal;
    if (comparison == Comparison::NotEqual)
        return !equal;
    return seen.size() == 1 && Script::Compare(seen[0], comparison, wanted[0]);
}

} // namespace

ScriptRunner::ScriptRunner(Browser& browser, EventLog& events, const HostLibraries& libraries, Display& display,
                           const std::string& source)
    : m_Browser(browser)
    , m_Events(events)
    , m_Libraries(libraries)
    , m_Display(display)
    , m_Source(source)
    , m_Current(nullptr)
    , m_Printed(0)
{
}

int ScriptRunner::Run(const std::vector<ScriptCommand>& commands)
{
    int status = 0;
    for (const ScriptCommand& command : commands) {
        m_Current = &command;
        if (!Execute(command)) {
            status = 1;
            break;
        }
    }
    Pump();
    m_Current = nullptr;
    return status;
}

bool ScriptRunner::Execute(const ScriptCommand& command)
{
    switch (command.verb) {
    case Verb::Position:
    case Verb::Duration:
        return Query(command);
    case Verb::Poll:
        m_Views[command.element].pollMs = command.numbers[0];
        m_Views[command.element].nextPoll = Clock::now();
        Say(command, command.numbers[0] > 0.0 ? "polling" : "polling stopped");
        return true;
    case Verb::Wait:
        WaitUntil(After(command.numbers[0]), [] { return false; });
        return true;
    case Verb::Echo:
        Say(command, command.words[0]);
        return true;
    case Verb::Speedup: {
        VornSimStatus status;
        if (!Simulator(command, status))
            return false;
        m_Libraries.SetSpeedup(command.numbers[0]);
        Say(command, "simulated time runs " + Number(command.numbers[0]) + " times as fast");
        return true;
    }
    case Verb::ExpectEvent:
        return ExpectEvent(command);
    case Verb::ExpectNoEvent:
        return ExpectNoEvent(command);
    case Verb::ExpectEnd:
        return ExpectEnd(command);
    case Verb::ExpectPosition:
    case Verb::ExpectDuration:
        return ExpectValue(command);
    case Verb::ExpectPlayer:
        return ExpectPlayer(command);
    default:
        return Command(command);
    }
}

bool ScriptRunner::Command(const ScriptCommand& command)
{
    OVB_t* element = nullptr;
    if (!command.element.empty()) {
        m_Views[command.element].cursor = m_Events.Size();
        element = m_Browser.Element(command.element);
    }
    if (command.verb == Verb::New || command.verb == Verb::Play || m_Focus.empty())
        m_Focus = command.element;
    int result = CallTable(command, element);
    if (command.verb == Verb::Destroy) {
        m_Views.erase(command.element);
        if (m_Focus == command.element)
            m_Focus.clear();
    }
    Pump();
    return Result(command, result);
}

int ScriptRunner::CallTable(const ScriptCommand& command, OVB_t* element)
{
    const VideoBackendFuncs& table = m_Browser.Table();
    const std::vector<double>& numbers = command.numbers;
    switch (command.verb) {
    case Verb::New:
        return m_Browser.NewElement(command.element, command.arguments);
    case Verb::Destroy:
        return m_Browser.DestroyElement(command.element);
    case Verb::Play:
        return table.play(element);
    case Verb::Pause:
        return table.pause(element);
    case Verb::Seek:
        return table.set_position(element, numbers[0]);
    case Verb::Volume:
        return table.set_volume(element, numbers[0]);
    case Verb::Rate:
        return table.set_playback_rate(element, numbers[0]);
    case Verb::Rect:
        return table.set_display_rect(element, Rectangle(numbers, 0), Rectangle(numbers, 4), nullptr);
    default: {
        std::vector<const char*> codecs;
        for (size_t index = 1; index < command.words.size(); ++index)
            codecs.push_back(command.words[index].c_str());
        return m_Libraries.CanPlayType()(command.words[0].c_str(), static_cast<int>(codecs.size()),
                                         codecs.data());
    }
    }
}

bool ScriptRunner::Result(const ScriptCommand& command, int result)
{
    if (command.checkResult && result != command.expectedResult)
        return Fail(command, "returned " + std::to_string(result) + ", expected " +
                                 std::to_string(command.expectedResult));
    Say(command, command.checkResult ? "ok" : "returned " + std::to_string(result));
    return true;
}

bool ScriptRunner::Query(const ScriptCommand& command)
{
    int result = 0;
    double value = ReadValue(command, m_Browser.Element(command.element), result);
    Say(command, Number(value) + " (returned " + std::to_string(result) + ")");
    return true;
}

double ScriptRunner::ReadValue(const ScriptCommand& command, OVB_t* element, int& result) const
{
    double value = std::numeric_limits<double>::quiet_NaN();
    bool position = command.verb == Verb::Position || command.verb == Verb::ExpectPosition;
    const VideoBackendFuncs& table = m_Browser.Table();
    result = position ? table.get_position(element, &value) : table.get_duration(element, &value);
    return value;
}

bool ScriptRunner::ExpectEvent(const ScriptCommand& command)
{
    size_t index = 0;
    if (!WaitUntil(After(command.limitMs), [&] { return FindEvent(command.element, command.event, index); }))
        return Fail(command, "not seen within " + Number(command.limitMs) + " ms; " + EventsSince(command.element));
    m_Views[command.element].cursor = index + 1;
    Say(command, "seen at " + Seconds(m_Events.At(index).seconds));
    return true;
}

bool ScriptRunner::ExpectNoEvent(const ScriptCommand& command)
{
    size_t index = 0;
    if (WaitUntil(After(command.limitMs), [&] { return FindEvent(command.element, command.event, index); }))
        return Fail(command, "it came at " + Seconds(m_Events.At(index).seconds));
    Say(command, "none in " + Number(command.limitMs) + " ms");
    return true;
}

// Where the simulator tells why the playback ended, only the end of the
// media counts: an error also reaches the browser as "playback end".
bool ScriptRunner::ExpectEnd(const ScriptCommand& command)
{
    size_t index = 0;
    const int PLAYBACK_END = OVB_EVENT_PLAYBACK_END;
    if (!WaitUntil(After(command.limitMs), [&] { return FindEvent(command.element, PLAYBACK_END, index); }))
        return Fail(command, "no playback end within " + Number(command.limitMs) + " ms; " +
                                 EventsSince(command.element));
    m_Views[command.element].cursor = index + 1;
    VornSimStatus status;
    if (m_Libraries.SimulatorStatus(status) && status.endEvent != VORNSTBAPI_EVENT_END_OF_MEDIA)
        return Fail(command, std::string("playback ended, but the player reported '") +
                                 VornNames::EventName(status.endEvent) + "'");
    Say(command, "playback ended at " + Seconds(m_Events.At(index).seconds));
    return true;
}

bool ScriptRunner::ExpectValue(const ScriptCommand& command)
{
    OVB_t* element = m_Browser.Element(command.element);
    double seen = 0.0;
    int result = 0;
    bool met = WaitUntil(After(command.limitMs), [&] {
        seen = ReadValue(command, element, result);
        return result == 0 && Script::Compare(seen, command.comparison, command.numbers[0]);
    });
    const char* what = command.verb == Verb::ExpectPosition ? "position" : "duration";
    if (!met)
        return Fail(command, std::string(what) + " was " + Number(seen) + " (returned " + std::to_string(result) +
                                 ")");
    Say(command, std::string(what) + " " + Number(seen));
    return true;
}

bool ScriptRunner::ExpectPlayer(const ScriptCommand& command)
{
    VornSimStatus status;
    if (!Simulator(command, status))
        return false;
    const PlayerFields::Field* field = PlayerFields::Find(command.words[0].c_str());
    std::vector<double> seen;
    bool met = WaitUntil(After(command.limitMs), [&] {
        m_Libraries.SimulatorStatus(status);
        field->read(status, seen);
        return AllCompare(seen, command.comparison, command.numbers);
    });
    std::string shown = field->isState ? VornNames::StateName(static_cast<int>(seen[0])) : Numbers(seen);
    if (!met)
        return Fail(command, "player " + command.words[0] + " was " + shown);
    Say(command, command.words[0] + " " + shown);
    return true;
}

bool ScriptRunner::Simulator(const ScriptCommand& command, VornSimStatus& status)
{
    if (m_Libraries.SimulatorStatus(status))
        return true;
    return Fail(command, "needs the player simulator, and the player library is not it");
}

template <typename Done>
bool ScriptRunner::WaitUntil(Clock::time_point deadline, Done done)
{
    for (;;) {
        Pump();
        if (done())
            return true;
        Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        m_Events.WaitForMore(m_Printed, std::min(deadline, now + TICK));
    }
}

ScriptRunner::Clock::time_point ScriptRunner::After(double milliseconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double, std::milli>(milliseconds));
}

void ScriptRunner::Pump()
{
    for (size_t count = m_Events.Size(); m_Printed < count; ++m_Printed) {
        HostEvent event = m_Events.At(m_Printed);
        std::string name = m_Browser.NameOf(event.element);
        m_LastEvent = std::string(EventLog::TypeName(event.type)) + " (" + name + ")";
        m_Display.Line(event.seconds, "event " + name + ": " + EventLog::TypeName(event.type) +
                                          (event.onBrowserThread ? " (during the call)" : ""));
    }
    PollElements();
    if (!m_Focus.empty())
        m_Display.Progress(m_Events.Seconds(), Sample());
}

// As a browser does: position and duration through the table, now and then.
void ScriptRunner::PollElements()
{
    Clock::time_point now = Clock::now();
    const VideoBackendFuncs& table = m_Browser.Table();
    for (auto& entry : m_Views) {
        View& view = entry.second;
        if (view.pollMs <= 0.0 || now < view.nextPoll)
            continue;
        OVB_t* element = m_Browser.Element(entry.first);
        table.get_position(element, &view.position);
        table.get_duration(element, &view.duration);
        view.polled = true;
        view.nextPoll = now + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double, std::milli>(view.pollMs));
    }
}

ProgressSample ScriptRunner::Sample() const
{
    ProgressSample sample;
    sample.element = m_Focus;
    sample.lastEvent = m_LastEvent;
    VornSimStatus status;
    bool simulator = m_Libraries.SimulatorStatus(status);
    auto found = m_Views.find(m_Focus);
    if (found != m_Views.end() && found->second.polled) {
        sample.position = found->second.position;
        sample.duration = found->second.duration;
    } else if (simulator) {
        sample.position = status.positionSeconds;
        sample.duration = status.durationSeconds;
    }
    int state = simulator ? status.state : m_Libraries.PlayerState();
    if (state != 0)
        sample.state = VornNames::StateName(state);
    return sample;
}

bool ScriptRunner::FindEvent(const std::string& element, int type, size_t& index) const
{
    auto view = m_Views.find(element);
    const OVB_t* handle = m_Browser.Element(element);
    for (size_t at = view == m_Views.end() ? 0 : view->second.cursor; at < m_Events.Size(); ++at) {
        HostEvent event = m_Events.At(at);
        if (event.element == handle && event.type == type) {
            index = at;
            return true;
        }
    }
    return false;
}

std::string ScriptRunner::EventsSince(const std::string& element) const
{
    auto view = m_Views.find(element);
    const OVB_t* handle = m_Browser.Element(element);
    std::string seen;
    for (size_t at = view == m_Views.end() ? 0 : view->second.cursor; at < m_Events.Size(); ++at) {
        HostEvent event = m_Events.At(at);
        if (event.element == handle)
            seen += (seen.empty() ? "" : ", ") + std::string(EventLog::TypeName(event.type));
    }
    std::string text = seen.empty() ? "no events of " + element + " since its last command"
                                    : "events of " + element + " since its last command: " + seen;
    std::string state = Sample().state;
    return state.empty() ? text : text + "; player " + state;
}

void ScriptRunner::Say(const ScriptCommand& command, const std::string& text)
{
    m_Display.Line(m_Events.Seconds(), "line " + std::to_string(command.line) + ": " + command.text + ": " + text);
}

bool ScriptRunner::Fail(const ScriptCommand& command, const std::string& what)
{
    m_Error = m_Source + ":" + std::to_string(command.line) + ": " + command.text + ": " + what;
    return false;
}
