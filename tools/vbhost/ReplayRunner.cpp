// SPDX-License-Identifier: MIT
#include "ReplayRunner.h"

#include "EventDiff.h"
#include "VornAnswers.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace {

// A gap between two reports or calls longer than this in the log (a box
// left alone for an hour) is shortened to it.
const double MAX_DELAY_MS = 10000.0;

std::string Quoted(int type)
{
    return std::string("'") + EventLog::TypeName(type) + "'";
}

std::string WithoutDestroyed(std::string name)
{
    size_t at = name.find(Browser::DESTROYED);
    return at == std::string::npos ? name : name.substr(0, at);
}

} // namespace

ReplayRunner::ReplayRunner(Browser& browser, EventLog& events, const HostLibraries& libraries, const FieldLog& log)
    : m_Browser(browser)
    , m_Events(events)
    , m_Libraries(libraries)
    , m_Log(log)
{
}

bool ReplayRunner::Bind(std::string& error)
{
    m_Load = reinterpret_cast<vornreplay_load_func>(m_Libraries.PlayerSymbol("vornreplay_load"));
    m_SetEventCounter = reinterpret_cast<vornreplay_set_event_counter_func>(
        m_Libraries.PlayerSymbol("vornreplay_set_event_counter"));
    m_CallBegins = reinterpret_cast<vornreplay_call_begins_func>(m_Libraries.PlayerSymbol("vornreplay_call_begins"));
    m_ReportsLeft = reinterpret_cast<vornreplay_reports_left_func>(m_Libraries.PlayerSymbol("vornreplay_reports_left"));
    m_Unanswered = reinterpret_cast<vornreplay_unanswered_func>(m_Libraries.PlayerSymbol("vornreplay_unanswered"));
    if (m_Load == nullptr || m_SetEventCounter == nullptr || m_CallBegins == nullptr || m_ReportsLeft == nullptr
        || m_Unanswered == nullptr) {
        error = "replay needs the replay player library (libvornreplay.so), not this --player-lib";
        return false;
    }
    return true;
}

// Each report is tied to the browser's call it followed in the log, and
// keeps the log's time after the call or the report before it.
std::vector<VornReplayReport> ReplayRunner::Reports() const
{
    std::vector<VornReplayReport> reports;
    int call = 0;
    int events = 0;
    double anchor = -1.0;
    for (const FieldItem& item : m_Log.items) {
        if (item.kind == FieldKind::Event) {
            ++events;
        } else if (item.kind == FieldKind::Call) {
            ++call;
            anchor = item.seconds;
        } else if (item.kind == FieldKind::Report) {
            VornReplayReport report {};
            report.previous = item.previous;
            report.next = item.next;
            report.event = item.event;
            report.afterCall = call;
            report.eventsBefore = events;
            double delay = m_Log.timed && anchor >= 0.0 && item.seconds >= anchor ? (item.seconds - anchor) * 1000.0
                                                                                  : 0.0;
            report.delayMs = std::min(delay, MAX_DELAY_MS);
            reports.push_back(report);
            anchor = item.seconds >= 0.0 ? item.seconds : anchor;
        }
    }
    MoveBeforeTheirCall(reports);
    return reports;
}

// The plug-in writes a report's line when its own thread gets to it, which
// may be after the browser's next call has begun. The player's changes
// that lead up to the answer of a call that the plug-in made in a browser
// call came before it asked: the plug-in asks only in the state that the
// answer starts from. The player changes before that browser call, but
// the plug-in handled those changes where their lines are, after the
// call had begun (an element destroyed meanwhile heard none of them): the
// library makes their reports with the answer, once the plug-in asked.
void ReplayRunner::MoveBeforeTheirCall(std::vector<VornReplayReport>& reports)
{
    for (size_t answer = 0; answer < reports.size(); ++answer) {
        if (!AnswersACall(reports[answer]))
            continue;
        const int call = reports[answer].afterCall;
        // Only the changes that open the browser call's reports: one after
        // an earlier answer in the same call came after that answer.
        size_t first = answer;
        while (first > 0 && reports[first - 1].afterCall == call && !AnswersACall(reports[first - 1]))
            --first;
        if (first == answer || call == 0 || (first > 0 && reports[first - 1].afterCall == call))
            continue;
        for (size_t index = first; index < answer; ++index) {
            reports[index].afterCall = call - 1;
            reports[index].withAnswer = 1;
        }
    }
}

bool ReplayRunner::AnswersACall(const VornReplayReport& report)
{
    return VornAnswers::Answered(report.previous, report.next, report.event) != VornAnswers::CALL_NONE;
}

bool ReplayRunner::Run(std::string& error)
{
    if (!Bind(error))
        return false;
    std::vector<VornReplayReport> reports = Reports();
    m_Load(reports.data(), static_cast<int>(reports.size()));
    m_SetEventCounter([](void* user) { return static_cast<int>(static_cast<EventLog*>(user)->Size()); }, &m_Events);
    int call = 0;
    size_t eventsBefore = 0;
    for (const FieldItem& item : m_Log.items) {
        if (item.kind == FieldKind::Event) {
            ++eventsBefore;
            continue;
        }
        if (item.kind != FieldKind::Call)
            continue;
        Settle(call, eventsBefore);
        Pace(item.seconds);
        m_CallBegins(++call);
        Call(item);
    }
    Settle(call, eventsBefore);
    m_SetEventCounter(nullptr, nullptr);
    Compare();
    return true;
}

int ReplayRunner::Unanswered() const
{
    return m_Unanswered != nullptr ? m_Unanswered() : 0;
}

void ReplayRunner::Call(const FieldItem& call)
{
    const VideoBackendFuncs& table = m_Browser.Table();
    if (call.call == "new") {
        m_Browser.NewElement(call.element, call.arguments);
        return;
    }
    if (call.call == "canplay") {
        if (call.words.empty())
            return;
        std::vector<const char*> codecs;
        for (size_t index = 1; index < call.words.size(); ++index)
            codecs.push_back(call.words[index].c_str());
        int answer = m_Libraries.CanPlayType()(call.words[0].c_str(), static_cast<int>(codecs.size()), codecs.data());
        if (call.hasResult && (answer != 0) != (call.result != 0))
            m_Differences.push_back("line " + std::to_string(call.line) + ": canplay " + call.words[0]
                + ": the log says " + (call.result != 0 ? "yes" : "no") + ", now " + (answer != 0 ? "yes" : "no"));
        return;
    }
    OVB_t* element = m_Browser.Element(call.element);
    if (element == nullptr)
        return;
    double number = call.numbers.empty() ? 0.0 : call.numbers[0];
    if (call.call == "destroy")
        m_Browser.DestroyElement(call.element);
    else if (call.call == "play")
        table.play(element);
    else if (call.call == "pause")
        table.pause(element);
    else if (call.call == "seek")
        table.set_position(element, number);
    else if (call.call == "volume")
        table.set_volume(element, number);
    else if (call.call == "rate")
        table.set_playback_rate(element, number);
    else if (call.call == "rect" && call.numbers.size() == 8) {
        auto rect = [&](size_t at) {
            return OVB_Rect { static_cast<int32_t>(call.numbers[at]), static_cast<int32_t>(call.numbers[at + 1]),
                static_cast<int32_t>(call.numbers[at + 2]), static_cast<int32_t>(call.numbers[at + 3]) };
        };
        table.set_display_rect(element, rect(0), rect(4), nullptr);
    }
}

// Until the reports before the next call are made and its events have
// come; when some never come, until nothing happened for SETTLE_MS.
void ReplayRunner::Settle(int call, size_t eventsBefore)
{
    typedef EventLog::Clock Clock;
    auto settle = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(SETTLE_MS));
    int left = m_ReportsLeft(call);
    size_t seen = m_Events.Size();
    Clock::time_point quiet = Clock::now() + settle;
    while (left > 0 || seen < eventsBefore) {
        // A report held for longer than the library ever holds one is
        // left to the differences.
        if (Clock::now() >= quiet
            && (left == 0 || Clock::now() >= quiet + std::chrono::milliseconds(2 * VORNREPLAY_CALL_WAIT_MS)))
            return;
        m_Events.WaitForMore(seen, std::min(quiet, Clock::now() + std::chrono::milliseconds(5)));
        int nowLeft = m_ReportsLeft(call);
        size_t nowSeen = m_Events.Size();
        if (nowLeft != left || nowSeen != seen)
            quiet = Clock::now() + settle;
        left = nowLeft;
        seen = nowSeen;
    }
}

// With the log's times, the call comes as long after the first one as it
// did on the box.
void ReplayRunner::Pace(double seconds)
{
    if (!m_Log.timed || seconds < 0.0)
        return;
    if (m_FirstSeconds < 0.0)
        m_FirstSeconds = seconds - m_Events.Seconds();
    double wait = std::min(seconds - m_FirstSeconds - m_Events.Seconds(), MAX_DELAY_MS / 1000.0);
    if (wait > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void ReplayRunner::Compare()
{
    std::map<std::string, std::vector<int>> got;
    for (size_t index = 0; index < m_Events.Size(); ++index) {
        HostEvent event = m_Events.At(index);
        got[WithoutDestroyed(m_Browser.NameOf(event.element))].push_back(event.type);
    }
    for (const FieldElement& element : m_Log.elements) {
        std::vector<const FieldItem*> logged;
        for (const FieldItem& item : m_Log.items) {
            if (item.kind == FieldKind::Event && item.element == element.name)
                logged.push_back(&item);
        }
        CompareElement(element, logged, got[element.name]);
    }
}

// Each difference with the log's line: a missing event's own, an extra
// one's the line of the log's event before it.
void ReplayRunner::CompareElement(const FieldElement& element, const std::vector<const FieldItem*>& logged,
    const std::vector<int>& got)
{
    std::vector<int> types;
    for (const FieldItem* item : logged)
        types.push_back(item->type);
    const std::string name = element.name + (element.url.empty() ? "" : " (" + element.url + ")");
    for (const EventDifference& difference : EventDiff::Compare(types, got)) {
        if (difference.missing) {
            m_Differences.push_back("line " + std::to_string(logged[difference.logged]->line) + ": " + name + " event "
                + std::to_string(difference.logged + 1) + " " + Quoted(difference.type)
                + ": in the log, not given now");
        } else {
            int line = difference.logged > 0 ? logged[difference.logged - 1]->line : element.createdLine;
            m_Differences.push_back("line " + std::to_string(line) + ": " + name + " " + Quoted(difference.type)
                + " given now after the log's event " + std::to_string(difference.logged) + ", not in the log");
        }
    }
}
