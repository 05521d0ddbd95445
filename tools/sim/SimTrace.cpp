// SPDX-License-Identifier: MIT
#include "SimTrace.h"

#include "VornNames.h"

#include <cstdio>

namespace {

// Formats calls, reports and URL refusals as single lines and writes them to standard error. Call,
// in the header, joins its arguments through the Append overloads picked by type, then passes the
// text to Write, to Observe or to both, while Report and Refusal use Write alone and do not reach
// the observer.
std::string Quoted(const char* text)
{
    return text == nullptr ? std::string("null") : "'" + std::string(text) + "'";
}

} // namespace

// Call reads this flag without the mutex, so a call that nobody traces or observes builds no text.
std::atomic<bool> SimTrace::m_CallObserved(false);
std::mutex SimTrace::m_ObserverMutex;
vornsim_call_observer_func SimTrace::m_CallObserver = nullptr;
void* SimTrace::m_CallObserverUser = nullptr;

void SimTrace::SetCallObserver(vornsim_call_observer_func observer, void* user)
{
    std::lock_guard<std::mutex> lock(m_ObserverMutex);
    m_CallObserver = observer;
    m_CallObserverUser = user;
    m_CallObserved.store(observer != nullptr);
}

// The observer runs with the mutex held and the mutex is not recursive, so an observer must not
// replace itself or make a call that is observed in turn.
void SimTrace::Observe(const std::string& call, int result)
{
    std::lock_guard<std::mutex> lock(m_ObserverMutex);
    // The observer may have been removed since Call read the flag, so the pointer decides.
    if (m_CallObserver != nullptr)
        m_CallObserver(call.c_str(), result, m_CallObserverUser);
}

void SimTrace::Report(int level, const SimReport& report, bool delivered)
{
    if (level < CALLS)
        return;
    Write(std::string("[vornsim] ") + (delivered ? "report" : "report (no callback)") + " '"
        + VornNames::StateName(report.previous) + "' '" + VornNames::StateName(report.next) + "' '"
        + VornNames::EventName(report.event) + "'");
}

void SimTrace::Refusal(int level, const char* url, const std::string& why)
{
    if (level < TraceLevel::ERRORS)
        return;
    std::string shown = url == nullptr ? "null" : "'" + SimMedia::Printable(url) + "'";
    Write("[vornsim] play(" + shown + "): URL refused, " + why + "; the playback fails to open");
}

void SimTrace::Append(std::string& line, int value, bool)
{
    line += std::to_string(value);
}

void SimTrace::Append(std::string& line, const char* text, bool)
{
    line += Quoted(text);
}

// With result 0 a volume of 100 gives "&100"; after a failure only "&", as the target may be
// unset.
void SimTrace::Append(std::string& line, const int* out, bool written)
{
    line += written && out != nullptr ? "&" + std::to_string(*out) : std::string("&");
}

void SimTrace::Append(std::string& line, char** out, bool written)
{
    line += written && out != nullptr ? "&" + Quoted(*out) : std::string("&");
}

void SimTrace::Append(std::string& line, const vornstbapi_playbackState* out, bool written)
{
    line += written && out != nullptr ? std::string("&") + VornNames::StateName(*out) : std::string("&");
}

void SimTrace::Append(std::string& line, const void* pointer, bool)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", pointer);
    line += text;
}

void SimTrace::Write(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}
