// SPDX-License-Identifier: MIT
#include "RunRecord.h"

#include "vornstbapi.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

namespace {

// Gathers what happens during a run into one RunData and turns that data into counts, durations
// and a text summary. The Add, Set and Element methods each append or update under one mutex, and
// Data hands out a copy taken under that mutex, so readers work on it without a lock. The counting
// methods and Summary belong to RunData and see just the fields they are called on. Finish
// supplies the wall time, the script's length and the player time, so it has to run before the
// copy that Summary is to describe.
std::string UtcNow()
{
    std::time_t now = std::time(nullptr);
    std::tm parts {};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f s", seconds);
    return text;
}

} // namespace

// A step that was not checked counts neither as met nor as failed, so the two counts can add up to
// less than the number of steps.
size_t RunData::Checked(bool met) const
{
    size_t count = 0;
    for (const RunStep& step : steps)
        count += step.checked && step.met == met ? 1 : 0;
    return count;
}

std::map<std::string, int> RunData::EventCounts() const
{
    std::map<std::string, int> counts;
    for (const RunEvent& event : events)
        ++counts[event.type];
    return counts;
}

// A report's state lasts until the next report, the last one's until wallMs. With playing at 1000,
// paused at 4000, playing at 6000 and wallMs 10000, playing gets 3000 + 4000 = 7000. Time before
// the first report belongs to no state.
double RunData::MsInState(int state) const
{
    double total = 0.0;
    for (size_t index = 0; index < reports.size(); ++index) {
        if (reports[index].next != state)
            continue;
        double end = index + 1 < reports.size() ? reports[index + 1].ms : wallMs;
        // A negative span counts as zero, as for the last report while wallMs is still 0.
        total += std::fmax(0.0, end - reports[index].ms);
    }
    return total;
}

RunRecord::RunRecord(const std::string& source, const std::string& version, std::chrono::steady_clock::time_point start)
    : m_Start(start)
{
    m_Data.source = source;
    m_Data.version = version;
    m_Data.startedAt = UtcNow();
}

// Takes no lock, since m_Start does not change after construction. The steady clock keeps times in
// order when the system clock is set.
double RunRecord::NowMs() const
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_Start).count();
}

void RunRecord::AddStep(const RunStep& step)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Data.steps.push_back(step);
}

void RunRecord::AddReport(RunReport report)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Replaces whatever owner the caller filled in. SetOwner takes the same lock, so the owner is
    // the one in force as the report is stored.
    report.owner = m_Owner;
    m_Data.reports.push_back(report);
}

void RunRecord::AddEvent(const RunEvent& event)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Data.events.push_back(event);
}

void RunRecord::AddSample(const RunSample& sample)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Data.samples.push_back(sample);
}

void RunRecord::SetOwner(double ms, const std::string& element)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Just changes are kept. m_Owner begins empty, so a first call with an empty name records
    // nothing.
    if (element == m_Owner)
        return;
    m_Owner = element;
    m_Data.owners.push_back(RunOwner { ms, element });
}

std::string RunRecord::Owner() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Owner;
}

void RunRecord::ElementCreated(const std::string& name, const std::string& url, double ms)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Data.elements.push_back(RunElement { name, url, ms, -1.0 });
}

void RunRecord::ElementDestroyed(const std::string& name, double ms)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (RunElement& element : m_Data.elements) {
        // A name can occur several times when an element is made again after its destruction.
        // Entries that already have a time keep it.
        if (element.name == name && element.destroyedMs < 0.0)
            element.destroyedMs = ms;
    }
}

void RunRecord::AddCall(const RunCall& call)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Data.calls.push_back(call);
    m_Data.callsSeen = true;
}

// Lets a run without a single call count as "no calls" rather than "not known".
void RunRecord::SeeCalls()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Data.callsSeen = true;
}

void RunRecord::SetErrors(const std::vector<RunLogLine>& errors)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Replaces the earlier list instead of adding to it.
    m_Data.errors = errors;
    m_Data.errorsSeen = true;
}

void RunRecord::Finish(size_t linesInScript, bool simulator, double playerSeconds)
{
    // Read before locking, so that waiting for the other thread does not lengthen the wall time.
    double now = NowMs();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Data.wallMs = now;
    m_Data.linesInScript = linesInScript;
    m_Data.simulator = simulator;
    m_Data.playerSeconds = playerSeconds;
}

RunData RunRecord::Data() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Data;
}

std::string RunData::Summary() const
{
    const RunData& data = *this;
    std::set<std::string> names;
    std::string elements;
    for (const RunElement& element : data.elements) {
        // An element made twice is listed and counted once. The first name brings the colon,
        // giving "2: a, b", or a bare "0" without elements.
        if (names.insert(element.name).second)
            elements += (elements.empty() ? ": " : ", ") + element.name;
    }
    std::string events;
    for (const auto& count : data.EventCounts())
        events += (events.empty() ? "" : ", ") + count.first + " " + std::to_string(count.second);
    // A negative player time means not known, and the phrase is then left out.
    std::string player = data.playerSeconds >= 0.0 ? Seconds(data.playerSeconds) + " simulated; " : "";
    return "summary:\n"
           "  lines run     "
        + std::to_string(data.steps.size()) + " of " + std::to_string(data.linesInScript) + "\n  expectations  "
        + std::to_string(data.Checked(true)) + " met, " + std::to_string(data.Checked(false))
        + " failed\n"
          "  elements      "
        + std::to_string(names.size()) + elements + "\n  events        " + (events.empty() ? "none" : events)
        + "\n  player time   " + player + Seconds(data.MsInState(VORNSTBAPI_STATE_PLAYING) / 1000.0)
        + " of the wall time playing\n"
          "  wall time     "
        + Seconds(data.wallMs / 1000.0) + "\n";
}
