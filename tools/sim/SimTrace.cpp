#include "SimTrace.h"

#include <cstdio>

namespace {

const char* const STATE_NAMES[] = {"unknown", "stopped", "initializing", "playing", "paused",
                                   "seeking", "buffering", "finished", "deinitializing"};

const char* const EVENT_NAMES[] = {"unknown",
                                   "no event",
                                   "media description changed",
                                   "media read stalled",
                                   "end of media",
                                   "error media format not supported",
                                   "error internal error",
                                   "error media read failed",
                                   "error media open failed",
                                   "external action",
                                   "error media protocol not supported",
                                   "error media permission denied"};

template <size_t Count>
const char* NameOf(const char* const (&names)[Count], int value)
{
    return value > 0 && static_cast<size_t>(value) < Count ? names[value] : names[0];
}

std::string Quoted(const char* text)
{
    return text == nullptr ? std::string("null") : "'" + std::string(text) + "'";
}

} // namespace

void SimTrace::Report(int level, const SimReport& report, bool delivered)
{
    if (level < CALLS)
        return;
    Write(std::string("[vornsim] ") + (delivered ? "report" : "report (no callback)") + " '" +
          StateName(report.previous) + "' '" + StateName(report.next) + "' '" + EventName(report.event) +
          "'");
}

const char* SimTrace::StateName(int state)
{
    return NameOf(STATE_NAMES, state);
}

const char* SimTrace::EventName(int event)
{
    return NameOf(EVENT_NAMES, event);
}

void SimTrace::Append(std::string& line, int value, bool)
{
    line += std::to_string(value);
}

void SimTrace::Append(std::string& line, const char* text, bool)
{
    line += Quoted(text);
}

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
    line += written && out != nullptr ? std::string("&") + StateName(*out) : std::string("&");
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
