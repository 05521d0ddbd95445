// SPDX-License-Identifier: MIT
#include "PluginNotices.h"

#include "DiagnosticFilter.h"

#include <cstring>

namespace {

const char REPORTED[] = ": player reported '";
const char FOR[] = "' for '";
// Matched as written: if the plug-in's function gets another name or class, ParseReport finds no
// line.
const char REPORT_LINE[] = "[VERBOSE] void PlaybackController::PlaybackEventCallback(";
const char ERROR_PREFIX[] = "error ";

} // namespace

PluginNotices::PluginNotices(DiagnosticFilter& filter)
    : m_Filter(filter)
{
}

bool PluginNotices::Parse(const std::string& line, PlayerError& error)
{
    std::size_t start = line.find(REPORTED);
    if (start == std::string::npos)
        return false;
    start += std::strlen(REPORTED);
    std::size_t middle = line.find(FOR, start);
    // The last quote of the line ends the URL, so a URL with quotes in it stays whole.
    std::size_t end = line.find_last_of('\'');
    // Refuses a line whose last quote is the one that opens the URL: the length below would wrap
    // around. An empty URL passes.
    if (middle == std::string::npos || end == std::string::npos || end < middle + std::strlen(FOR))
        return false;
    error.event = line.substr(start, middle - start);
    error.url = line.substr(middle + std::strlen(FOR), end - middle - std::strlen(FOR));
    return true;
}

bool PluginNotices::ParseReport(const std::string& line, PlayerError& error)
{
    if (line.find(REPORT_LINE) == std::string::npos)
        return false;
    std::size_t end = line.find_last_of('\'');
    // The event is the last quoted word, so the search goes back from its closing quote; a quote
    // at position 0 has none before it, and end - 1 would wrap.
    std::size_t start = end == std::string::npos || end == 0 ? std::string::npos : line.find_last_of('\'', end - 1);
    if (start == std::string::npos)
        return false;
    error.event = line.substr(start + 1, end - start - 1);
    error.url.clear();
    // A report of another event returns false too, with error already filled in.
    return error.event.compare(0, std::strlen(ERROR_PREFIX), ERROR_PREFIX) == 0;
}

std::vector<PlayerError> PluginNotices::Take()
{
    std::vector<DiagnosticLine> lines = m_Filter.LinesBack(m_LinesRead);
    // Moves on by what was received, so that the next call starts after these lines.
    m_LinesRead += lines.size();
    std::vector<PlayerError> errors;
    for (const DiagnosticLine& line : lines)
        Read(line.text, errors);
    return errors;
}

void PluginNotices::Sync(double seconds)
{
    m_Filter.Sync(seconds);
}

// Every [ERROR] line comes back, for the timeline; only the player's error
// lines count here.
void PluginNotices::Read(const std::string& line, std::vector<PlayerError>& errors)
{
    PlayerError error;
    if (!DiagnosticFilter::IsNotice(line))
        return;
    if (Parse(line, error))
        Count(m_ErrorLines, error, errors);
    else if (ParseReport(line, error))
        Count(m_ReportLines, error, errors);
}

void PluginNotices::Count(unsigned long& lines, const PlayerError& error, std::vector<PlayerError>& errors)
{
    // m_Counted stays the larger of the two line counts. An [ERROR] line makes it 1, the report
    // line of the same error is then 1 <= 1 and adds nothing, and a second report line, 2 > 1, is
    // a new error.
    if (++lines <= m_Counted)
        return;
    ++m_Counted;
    errors.push_back(error);
}
