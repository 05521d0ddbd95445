// SPDX-License-Identifier: MIT
#include "ScriptRunner.h"

#include "PlayerFields.h"
#include "VornNames.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// How often a wait looks at the plug-in's answers when no event wakes it.
const std::chrono::milliseconds TICK(50);
// How long a check waits for the plug-in's lines written before it.
const double NOTICE_SYNC_SECONDS = 2.0;
// How often the record takes the elements' positions, for the timeline.
const std::chrono::milliseconds SAMPLE_INTERVAL(100);

// Prints three decimals, then strips trailing zeros and a point left bare: 2.5 goes from "2.500"
// to "2.5", and 10 from "10.000" over "10." to "10". The erasing stops at the point, so the zeros
// of a whole number survive.
std::string Number(double value)
{
    // C libraries spell NaN differently, some with a sign, so its text is fixed here. ReadValue
    // starts from NaN, which makes this a normal value to print.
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

// Joins with single spaces, so {1, 2.5} gives "1 2.5" and an empty list gives an empty text.
std::string Numbers(const std::vector<double>& values)
{
    std::string text;
    for (double value : values)
        text += (text.empty() ? "" : " ") + Number(value);
    return text;
}

// Unlike Number it keeps the zeros: 1.5 gives "1.500 s".
std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f s", seconds);
    return text;
}

// Needs four numbers from `first` on and does not check for them. The casts cut off fractions, so
// 10.9 becomes 10.
OVB_Rect Rectangle(const std::vector<double>& numbers, size_t first)
{
    return OVB_Rect { static_cast<int32_t>(numbers[first]), static_cast<int32_t>(numbers[first + 1]),
        static_cast<int32_t>(numbers[first + 2]), static_cast<int32_t>(numbers[first + 3]) };
}

// Lists are equal when they have the same length and Script::Compare finds every pair equal;
// NotEqual is the exact opposite, so one differing number or another length meets it. With {0, 0,
// 1280, 720} seen and {0, 0, 1920, 1080} wanted, Equal fails and NotEqual holds.
bool AllCompare(const std::vector<double>& seen, Comparison comparison, const std::vector<double>& wanted)
{
    // A differing length ends the loop before its first turn, which keeps wanted[index] in range.
    bool equal = seen.size() == wanted.size();
    for (size_t index = 0; equal && index < seen.size(); ++index)
        equal = Script::Compare(seen[index], Comparison::Equal, wanted[index]);
    if (comparison == Comparison::Equal)
        return equal;
    if (comparison == Comparison::NotEqual)
        return !equal;
    // An ordering such as "greater" has a meaning for a single number only, so a longer or empty
    // list never meets it.
    return seen.size() == 1 && Script::Compare(seen[0], comparison, wanted[0]);
}

// Takes the first argument named exactly "url"; without one the record gets an empty URL.
std::string Url(const ScriptCommand& command)
{
    for (const auto& argument : command.arguments) {
        if (argument.first == "url")
            return argument.second;
    }
    return "";
}

} // namespace

ScriptRunner::ScriptRunner(Browser& browser, EventLog& events, const HostLibraries& libraries, PluginNotices& notices,
    Display& display, RunRecord& record, const std::string& source, bool keepGoing)
    : m_Browser(browser)
    , m_Events(events)
    , m_Libraries(libraries)
    , m_Notices(notices)
    , m_Display(display)
    , m_Record(record)
    , m_Source(source)
    , m_KeepGoing(keepGoing)
    , m_Observed(false)
    , m_Current(nullptr)
    , m_Step(nullptr)
    , m_Printed(0)
    , m_PolledState(0)
    , m_NextSample(Clock::now())
    , m_ErrorsShown(0)
{
    // Has to run before SetObserver: once m_Observed is true, PollPlayerState returns at once. A
    // state the player already has enters the record as a change from 0, while a state of 0 adds
    // nothing.
    PollPlayerState();
    // The answer picks the one source of states and errors for the whole run. When true, Observe
    // delivers them and the polling of state and notices stays off; when false, Pump fetches both,
    // so nothing is recorded twice.
    m_Observed = m_Libraries.SetObserver(&ScriptRunner::Observe, this);
    if (m_Libraries.SetCallObserver(&ScriptRunner::ObserveCall, this))
        m_Record.SeeCalls();
}

// Both observers were given a raw `this`, so they are detached before the members they write
// through go away.
ScriptRunner::~ScriptRunner()
{
    if (m_Observed)
        m_Libraries.SetObserver(nullptr, nullptr);
    m_Libraries.SetCallObserver(nullptr, nullptr);
}

// Each line becomes a RunStep that is timed, executed and added to the record before a failure can
// stop the loop, so the failing line is in the record too. The result comes from m_Failures, which
// also holds errors found after the last line.
int ScriptRunner::Run(const std::vector<ScriptCommand>& commands)
{
    for (const ScriptCommand& command : commands) {
        m_Current = &command;
        RunStep step;
        step.expectation = Script::IsExpectation(command.verb);
        // Only the starting value: Fail sets `checked` later for a line that required nothing and
        // failed all the same.
        step.checked = step.expectation || command.checkResult;
        step.startMs = m_Record.NowMs();
        step.line = command.line;
        step.pass = command.pass;
        step.where = Where(command);
        step.text = command.text;
        step.element = command.element;
        // Lets Result, Say and Fail fill in the step without passing it along. It points to a
        // local of this loop turn, so it must be null again before the turn ends.
        m_Step = &step;
        step.met = Execute(command);
        m_Step = nullptr;
        step.endMs = m_Record.NowMs();
        m_Record.AddStep(step);
        if (!step.met && !m_KeepGoing)
            break;
    }
    // A run that stopped at a failure may not have reached the expect-error lines that would have
    // taken the remaining errors, so those are not counted against it.
    if (m_Failures.empty() || m_KeepGoing)
        FailUnexpectedErrors();
    // Prints and records what came in since the last turn, while Current() still names the last
    // line run.
    Pump();
    m_Current = nullptr;
    return m_Failures.empty() ? 0 : 1;
}

std::string ScriptRunner::Where(const ScriptCommand& command) const
{
    return Script::Where(command, m_Source);
}

// The result becomes the step's `met`. Verbs not named here act on the plug-in through its
// function table or libraries and go to Command.
bool ScriptRunner::Execute(const ScriptCommand& command)
{
    switch (command.verb) {
    case Verb::Position:
    case Verb::Duration:
        return Query(command);
    case Verb::Poll:
        m_Views[command.element].pollMs = command.numbers[0];
        // Makes the first poll due at the next Pump instead of one interval later.
        m_Views[command.element].nextPoll = Clock::now();
        Say(command, command.numbers[0] > 0.0 ? "polling" : "polling stopped");
        return true;
    case Verb::Wait:
        // A condition that is never true makes WaitUntil use up its whole time, with events, polls
        // and samples still handled meanwhile.
        WaitUntil(After(command.numbers[0]), [] { return false; });
        Say(command, "waited");
        return true;
    case Verb::Echo:
        Say(command, command.words[0]);
        return true;
    case Verb::Speedup: {
        VornSimStatus status;
        // The status itself is not used; the call only fails the line when the player library is
        // not the simulator.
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
    case Verb::ExpectError:
        return ExpectError(command);
    default:
        return Command(command);
    }
}

bool ScriptRunner::Command(const ScriptCommand& command)
{
    OVB_t* element = nullptr;
    if (!command.element.empty()) {
        // Set before the call, so that events raised during the call already count for the
        // expectations that follow. With 7 events in the log the cursor becomes 7, the index of
        // the next one to arrive.
        m_Views[command.element].cursor = m_Events.Size();
        element = m_Browser.Element(command.element);
    }
    // Recorded ahead of the call, so the element is known to the record before anything the call
    // brings up.
    if (command.verb == Verb::New)
        m_Record.ElementCreated(command.element, Url(command), m_Record.NowMs());
    // An error of the element's last playback that no expect-error took.
    CollectErrors();
    ErrorSeen unexpected;
    // Looked for before the call, so an error of the new action is not mistaken for an old one.
    // The call is still made and its events are pumped; only then does the line fail, without a
    // result in its step.
    bool failed = !command.element.empty() && TakeError(command.element, "", unexpected);
    int result = CallTable(command, element);
    // Comes before Pump, which credits the plug-in's error lines to the current owner: those
    // caused by this play must find this element there.
    FollowOwner(command, element != nullptr);
    if (command.verb == Verb::Destroy) {
        // The last events are handled while the view still exists. Erasing it afterwards ends the
        // element's polling, samples and progress line.
        Pump();
        m_Views.erase(command.element);
        m_Record.ElementDestroyed(command.element, m_Record.NowMs());
    }
    Pump();
    if (failed)
        return Fail(command, "before this line " + Unexpected(unexpected));
    return Result(command, result);
}

// The plug-in hands the player to an element at its play, whatever the
// play's result: a play that fails because the player failed at once
// leaves its element the owner, and the player's error its own.
void ScriptRunner::FollowOwner(const ScriptCommand& command, bool elementExists)
{
    // `elementExists` was taken before the call, so a play on an unknown name leaves the owner as
    // it was. If a plays and then b, b owns the player; destroying a changes nothing, destroying b
    // leaves no owner.
    if (command.verb == Verb::Play && elementExists)
        m_Record.SetOwner(m_Record.NowMs(), command.element);
    if (command.verb == Verb::Destroy && m_Record.Owner() == command.element)
        m_Record.SetOwner(m_Record.NowMs(), "");
}

// Returns the plug-in's answer unjudged, for Result to compare. The script must already have
// supplied enough numbers and words for the verb, as they are indexed without a check.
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
        // Numbers 0 to 3 make the first rectangle and 4 to 7 the second, so the line needs eight.
        return table.set_display_rect(element, Rectangle(numbers, 0), Rectangle(numbers, 4), nullptr);
    default: {
        // The first word is the type and the rest are codecs, so three words pass a count of 2.
        // The pointers borrow the command's strings, which outlive the call; without codecs the
        // count is 0.
        std::vector<const char*> codecs;
        for (size_t index = 1; index < command.words.size(); ++index)
            codecs.push_back(command.words[index].c_str());
        return m_Libraries.CanPlayType()(command.words[0].c_str(), static_cast<int>(codecs.size()), codecs.data());
    }
    }
}

// A result fails the line only where the script required one: a 1 where 0 was expected fails,
// while the same 1 on a plain line is just shown. The step keeps the number in both cases.
bool ScriptRunner::Result(const ScriptCommand& command, int result)
{
    m_Step->hasResult = true;
    m_Step->result = result;
    if (command.checkResult && result != command.expectedResult)
        return Fail(command,
            "returned " + std::to_string(result) + ", expected " + std::to_string(command.expectedResult));
    Say(command, command.checkResult ? "ok" : "returned " + std::to_string(result));
    return true;
}

// Fails on no result, not even an error code; both value and code are shown for the reader to
// judge.
bool ScriptRunner::Query(const ScriptCommand& command)
{
    int result = 0;
    double value = ReadValue(command, m_Browser.Element(command.element), result);
    m_Step->hasResult = true;
    m_Step->result = result;
    Say(command, Number(value) + " (returned " + std::to_string(result) + ")");
    return true;
}

double ScriptRunner::ReadValue(const ScriptCommand& command, OVB_t* element, int& result) const
{
    // If the call writes nothing, the reader sees "nan" instead of a 0 that could pass for a real
    // position.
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
    // Moves past the match, so expecting the same event twice needs two of them. A match at index
    // 9 sets the cursor to 10, and events skipped on the way to 9 are out of reach as well. A
    // failure leaves the cursor alone.
    m_Views[command.element].cursor = index + 1;
    Say(command, "seen at " + Seconds(m_Events.At(index).seconds));
    return true;
}

// Success takes the full limit, failure comes as soon as the event is found, including one already
// in the log past the cursor. The cursor stays put, so a later expectation looks at the same
// events again.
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
        return Fail(command,
            "no playback end within " + Number(command.limitMs) + " ms; " + EventsSince(command.element));
    m_Views[command.element].cursor = index + 1;
    VornSimStatus status;
    bool simulator = m_Libraries.SimulatorStatus(status);
    std::string refusal = simulator && status.refusal[0] != '\0'
        ? std::string(" (the simulator refused the URL: ") + status.refusal + ")"
        : "";
    // The plug-in's line of the error may still be on its way.
    m_Notices.Sync(NOTICE_SYNC_SECONDS);
    // Sync alone does not fill m_Errors; Pump reads the plug-in's lines into it, so TakeError must
    // come after. Taking the error here also keeps it from failing a later line again.
    Pump();
    ErrorSeen error;
    if (TakeError(command.element, "", error))
        return Fail(command, "playback ended, but the player reported '" + error.error.event + "'" + refusal);
    // Catches an end with another cause for which no error was left to take. Without the simulator
    // `status` was not filled in, so `simulator` is tested first.
    if (simulator && status.endEvent != VORNSTBAPI_EVENT_END_OF_MEDIA)
        return Fail(command,
            std::string("playback ended, but the player reported '") + VornNames::EventName(status.endEvent) + "'"
                + refusal);
    Say(command, "playback ended at " + Seconds(m_Events.At(index).seconds));
    return true;
}

bool ScriptRunner::ExpectValue(const ScriptCommand& command)
{
    OVB_t* element = m_Browser.Element(command.element);
    double seen = 0.0;
    int result = 0;
    // Reads anew at every turn of the wait and keeps the last value and result for the message. A
    // call that returns nonzero never meets the expectation, whatever number it wrote.
    bool met = WaitUntil(After(command.limitMs), [&] {
        seen = ReadValue(command, element, result);
        return result == 0 && Script::Compare(seen, command.comparison, command.numbers[0]);
    });
    const char* what = command.verb == Verb::ExpectPosition ? "position" : "duration";
    if (!met)
        return Fail(command, std::string(what) + " was " + Number(seen) + " (returned " + std::to_string(result) + ")");
    Say(command, std::string(what) + " " + Number(seen));
    return true;
}

bool ScriptRunner::ExpectPlayer(const ScriptCommand& command)
{
    VornSimStatus status;
    if (!Simulator(command, status))
        return false;
    // Relies on the word being a field that PlayerFields knows, since the pointer is used without
    // a test.
    const PlayerFields::Field* field = PlayerFields::Find(command.words[0].c_str());
    std::vector<double> seen;
    bool met = WaitUntil(After(command.limitMs), [&] {
        m_Libraries.SimulatorStatus(status);
        field->read(status, seen);
        return AllCompare(seen, command.comparison, command.numbers);
    });
    // WaitUntil tests its condition at least once, even with a limit of 0, so `seen` has been read
    // by now. A state is shown by its name, other fields by their numbers.
    std::string shown = field->isState ? VornNames::StateName(static_cast<int>(seen[0])) : Numbers(seen);
    if (!met)
        return Fail(command, "player " + command.words[0] + " was " + shown);
    Say(command, command.words[0] + " " + shown);
    return true;
}

bool ScriptRunner::ExpectError(const ScriptCommand& command)
{
    const std::string wanted = command.words.empty() ? "" : command.words[0];
    ErrorSeen error;
    // The condition has a side effect: it marks the error as taken. WaitUntil stops at the first
    // success, so one line takes exactly one error.
    bool seen = WaitUntil(After(command.limitMs), [&] { return TakeError(command.element, wanted, error); });
    if (!seen) {
        // One more chance after the limit: lines the plug-in wrote in time may not have been read
        // yet, so they are waited for, pumped in and searched once more.
        m_Notices.Sync(NOTICE_SYNC_SECONDS);
        Pump();
        seen = TakeError(command.element, wanted, error);
    }
    std::string what = wanted.empty() ? "no player error" : "no player error '" + wanted + "'";
    if (!seen)
        return Fail(command, what + " within " + Number(command.limitMs) + " ms; " + ErrorsOf(command.element));
    Say(command, "'" + error.error.event + "' at " + Seconds(error.seconds));
    return true;
}

// Runs on the simulator's thread when Observe calls it and on the runner's when CollectErrors
// does. The time stored is that of this call.
void ScriptRunner::AddError(const std::string& element, const PlayerError& error)
{
    std::lock_guard<std::mutex> lock(m_ErrorsMutex);
    m_Errors.push_back(ErrorSeen { m_Events.Seconds(), element, error, false });
}

bool ScriptRunner::TakeError(const std::string& element, const std::string& event, ErrorSeen& taken)
{
    std::lock_guard<std::mutex> lock(m_ErrorsMutex);
    for (ErrorSeen& seen : m_Errors) {
        if (seen.taken || seen.element != element || (!event.empty() && seen.error.event != event))
            continue;
        // Errors are marked and stay in the list, because m_ErrorsShown counts positions in it and
        // removing one would shift them. Marking comes before the copy, so the copy says taken
        // too.
        seen.taken = true;
        taken = seen;
        return true;
    }
    return false;
}

// Only lists the errors and takes none, so those named in the message can still fail a later line.
std::string ScriptRunner::ErrorsOf(const std::string& element)
{
    std::lock_guard<std::mutex> lock(m_ErrorsMutex);
    std::string errors;
    for (const ErrorSeen& seen : m_Errors) {
        if (!seen.taken && seen.element == element)
            errors += (errors.empty() ? "" : ", ") + ("'" + seen.error.event + "'");
    }
    return errors.empty() ? "the player reported no other error for " + element
                          : "the player reported " + errors + " for " + element;
}

std::string ScriptRunner::Unexpected(const ErrorSeen& seen) const
{
    std::string owner = seen.element.empty() ? "no element (none owned the player)" : seen.element;
    return "the player reported '" + seen.error.event + "' for " + owner + " at " + Seconds(seen.seconds)
        + ", which no expect-error took";
}

// At the end of the script every error is accounted for: each one left is
// a failure of its own.
void ScriptRunner::FailUnexpectedErrors()
{
    // Lines still on their way are read in first, or an error right at the end would be missed.
    m_Notices.Sync(NOTICE_SYNC_SECONDS);
    Pump();
    // Takes one error per turn and ends when none is left. The search ignores the element, so it
    // also finds errors that came while no element owned the player, which Command does not look
    // for. The lock is released before the record and the display are called.
    for (;;) {
        ErrorSeen left;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(m_ErrorsMutex);
            for (ErrorSeen& seen : m_Errors) {
                if (!seen.taken) {
                    seen.taken = true;
                    left = seen;
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            return;
        // No script line stands behind this step, so it gets a text and place of its own, such as
        // "demo.vbs: after the last line", and starts and ends at the same moment.
        RunStep step;
        step.expectation = true;
        step.checked = true;
        step.met = false;
        step.startMs = step.endMs = m_Record.NowMs();
        step.where = m_Source + ": after the last line";
        step.text = "no player error left";
        step.element = left.element;
        step.detail = Unexpected(left);
        m_Record.AddStep(step);
        std::string failure = step.where + ": " + step.detail;
        m_Failures.push_back(failure);
        if (m_KeepGoing)
            m_Display.Line(m_Events.Seconds(), "FAILED " + failure);
    }
}

// Fills `status` on success; on failure the line has already been failed, and callers just return
// false.
bool ScriptRunner::Simulator(const ScriptCommand& command, VornSimStatus& status)
{
    if (m_Libraries.SimulatorStatus(status))
        return true;
    return Fail(command, "needs the player simulator, and the player library is not it");
}

template <typename Done>
bool ScriptRunner::WaitUntil(Clock::time_point deadline, Done done)
{
    // Pump, then the condition, then the deadline: the condition sees the newest events and is
    // tested even when the limit is 0. A limit of 120 ms with no events wakes at about 50, 100 and
    // 120 ms, as the wait is cut to whichever comes first, the tick or the deadline.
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
    // Fractions of a millisecond are allowed in scripts; the cast is needed because a floating
    // duration does not convert to the clock's whole ticks by itself.
    return Clock::now()
        + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(milliseconds));
}

// One turn of the runner's work, on the browser's thread. Errors are collected before they are
// shown, and elements are polled before Sample and Progress, so both use the values just read.
void ScriptRunner::Pump()
{
    // The count is taken once, so events that arrive during the loop wait for the next turn and
    // cannot hold this one up.
    for (size_t count = m_Events.Size(); m_Printed < count; ++m_Printed) {
        HostEvent event = m_Events.At(m_Printed);
        std::string name = m_Browser.NameOf(event.element);
        const char* type = EventLog::TypeName(event.type);
        // Uses find, as operator[] would create a view for a name that has none, such as a
        // destroyed element, and it would then appear in the progress.
        auto view = m_Views.find(name);
        if (view != m_Views.end())
            view->second.lastEvent = type;
        m_Record.AddEvent(RunEvent { event.seconds * 1000.0, name, type, event.onBrowserThread });
        m_Display.Line(event.seconds,
            "event " + name + ": " + type + (event.onBrowserThread ? " (during the call)" : ""));
    }
    CollectErrors();
    ShowErrors();
    PollElements();
    PollPlayerState();
    Sample();
    m_Display.Progress(m_Events.Seconds(), Progress());
}

// The simulator's observer adds its errors as they come; the plug-in's
// lines are read here.
void ScriptRunner::CollectErrors()
{
    if (m_Observed)
        return;
    // The owner is the one at the time of reading, not of writing. That is why Command collects
    // before its call, while the previous owner is still set.
    for (const PlayerError& error : m_Notices.Take())
        AddError(m_Record.Owner(), error);
}

// Each player error once, as it comes in.
void ScriptRunner::ShowErrors()
{
    std::vector<ErrorSeen> fresh;
    {
        std::lock_guard<std::mutex> lock(m_ErrorsMutex);
        // Copies the new ones under the lock and prints them after it is released. With 3 errors
        // in the list and 1 shown, it copies indexes 1 and 2 and sets the count to 3. Errors
        // already taken are shown as well.
        fresh.assign(m_Errors.begin() + static_cast<long>(m_ErrorsShown), m_Errors.end());
        m_ErrorsShown = m_Errors.size();
    }
    for (const ErrorSeen& seen : fresh) {
        std::string owner = seen.element.empty() ? "no element" : seen.element;
        m_Display.Line(m_Events.Seconds(),
            "player error for " + owner + ": '" + seen.error.event + "'"
                + (seen.error.url.empty() ? "" : " for '" + seen.error.url + "'"));
    }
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
        // Counts from now and not from the time the poll was due, so missed polls are not made up:
        // with 250 ms, one due at 1000 but run at 1040 is next due at 1290.
        view.nextPoll = now
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(view.pollMs));
    }
}

// Without the simulator's observer, the state as the library answers it.
void ScriptRunner::PollPlayerState()
{
    if (m_Observed)
        return;
    VornSimStatus status;
    int state = m_Libraries.SimulatorStatus(status) ? status.state : m_Libraries.PlayerState();
    // Only changes are reported. States passed through between two looks are lost: 2, 3, 4 within
    // one turn is recorded as 2 to 4.
    if (state == m_PolledState)
        return;
    RunReport report;
    report.ms = m_Record.NowMs();
    report.previous = m_PolledState;
    report.next = state;
    m_Record.AddReport(report);
    m_PolledState = state;
}

// Runs on the simulator's thread, so it keeps to the record and AddError and leaves the views, the
// step and the display to the runner's thread.
void ScriptRunner::Observe(const VornSimReport* report, void* user)
{
    ScriptRunner* runner = static_cast<ScriptRunner*>(user);
    RunReport seen;
    seen.ms = runner->m_Record.NowMs();
    seen.previous = report->previous;
    seen.next = report->next;
    seen.event = report->event;
    seen.playerSeconds = report->clockSeconds;
    seen.positionSeconds = report->positionSeconds;
    runner->m_Record.AddReport(seen);
    // The event's name decides: the six characters compared include the space after "error". The
    // report's URL is not passed on, so the error shows none.
    if (std::strncmp(VornNames::EventName(report->event), "error ", 6) == 0)
        runner->AddError(runner->m_Record.Owner(), PlayerError { VornNames::EventName(report->event), "" });
}

void ScriptRunner::ObserveCall(const char* call, int result, void* user)
{
    ScriptRunner* runner = static_cast<ScriptRunner*>(user);
    runner->m_Record.AddCall(RunCall { runner->m_Record.NowMs(), call, result });
}

// Polled values come first, whoever owns the player. The simulator's figures describe its one
// player, so they stand in for the owner alone. On false the outputs are left untouched.
bool ScriptRunner::Position(const std::string& element, const View& view, const VornSimStatus* status, double& position,
    double& duration) const
{
    if (view.polled) {
        position = view.position;
        duration = view.duration;
        return true;
    }
    if (status == nullptr || element != m_Record.Owner())
        return false;
    position = status->positionSeconds;
    duration = status->durationSeconds;
    return true;
}

void ScriptRunner::Sample()
{
    Clock::time_point now = Clock::now();
    if (now < m_NextSample)
        return;
    // However often Pump runs, samples are at least this interval apart.
    m_NextSample = now + SAMPLE_INTERVAL;
    VornSimStatus status;
    // One status serves all elements of the round, and those whose position is unknown get no
    // sample.
    bool simulator = m_Libraries.SimulatorStatus(status);
    for (const auto& entry : m_Views) {
        RunSample sample;
        sample.ms = m_Record.NowMs();
        sample.element = entry.first;
        if (Position(entry.first, entry.second, simulator ? &status : nullptr, sample.position, sample.duration))
            m_Record.AddSample(sample);
    }
}

// State 0 gives an empty text, which EventsSince takes as a sign to leave the player out of its
// message.
std::string ScriptRunner::PlayerStateName() const
{
    VornSimStatus status;
    int state = m_Libraries.SimulatorStatus(status) ? status.state : m_Libraries.PlayerState();
    return state != 0 ? VornNames::StateName(state) : "";
}

// One line per element, each with its own last event only.
std::vector<ProgressSample> ScriptRunner::Progress() const
{
    VornSimStatus status;
    bool simulator = m_Libraries.SimulatorStatus(status);
    std::string owner = m_Record.Owner();
    std::string state = PlayerStateName();
    std::vector<ProgressSample> lines;
    for (const auto& entry : m_Views) {
        ProgressSample sample;
        sample.element = entry.first;
        sample.lastEvent = entry.second.lastEvent;
        // NaN marks an unknown position, so it is not shown as the start of the media.
        if (!Position(entry.first, entry.second, simulator ? &status : nullptr, sample.position, sample.duration))
            sample.position = std::numeric_limits<double>::quiet_NaN();
        // If a owns the player, a shows its state and b shows "(player with a)"; without an owner
        // the state is empty for both.
        sample.state = entry.first == owner ? state : owner.empty() ? "" : "(player with " + owner + ")";
        lines.push_back(sample);
    }
    return lines;
}

// Searches from the element's cursor, or from the start of the log if it has no view. `index` is
// written only on success, and moving the cursor is left to the caller.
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

// Starts at the same cursor as FindEvent but takes events of every type, to show what came in
// place of the expected one.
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
    std::string state = PlayerStateName();
    return state.empty() ? text : text + "; player " + state;
}

void ScriptRunner::Say(const ScriptCommand& command, const std::string& text)
{
    if (m_Step != nullptr)
        m_Step->detail = text;
    std::string where = command.origin.empty() ? "line " + std::to_string(command.line) : command.origin;
    if (!command.pass.empty())
        where += " (pass " + command.pass + ")";
    m_Display.Line(m_Events.Seconds(), where + ": " + command.text + ": " + text);
}

// Always returns false, so that callers can fail and return in one statement. The entry in
// m_Failures is what makes Run return 1.
bool ScriptRunner::Fail(const ScriptCommand& command, const std::string& what)
{
    std::string failure = Where(command) + ": " + command.text + ": " + what;
    // Also a line without a required result fails, when a player error
    // that no expect-error took comes up at it.
    if (m_Step != nullptr) {
        m_Step->checked = true;
        m_Step->detail = what;
    }
    m_Failures.push_back(failure);
    // Shown at once only when the run goes on; otherwise the text is left for the caller of Run to
    // fetch from Failures().
    if (m_KeepGoing)
        m_Display.Line(m_Events.Seconds(), "FAILED " + failure);
    return false;
}
