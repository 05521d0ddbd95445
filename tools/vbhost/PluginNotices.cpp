// SPDX-License-Identifier: MIT
#include "PluginNotices.h"

#include "DiagnosticFilter.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

const char REPORTED[] = ": player reported '";
const char FOR[] = "' for '";
const char REPORT_LINE[] = "[VERBOSE] void PlaybackController::PlaybackEventCallback(";
const char ERROR_PREFIX[] = "error ";

} // namespace

PluginNotices::PluginNotices(int descriptor)
    : m_Descriptor(descriptor)
{
}

bool PluginNotices::Parse(const std::string& line, PlayerError& error)
{
    std::size_t start = line.find(REPORTED);
    if (start == std::string::npos)
        return false;
    start += std::strlen(REPORTED);
    std::size_t middle = line.find(FOR, start);
    std::size_t end = line.find_last_of('\'');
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
    std::size_t start = end == std::string::npos || end == 0 ? std::string::npos : line.find_last_of('\'', end - 1);
    if (start == std::string::npos)
        return false;
    error.event = line.substr(start + 1, end - start - 1);
    error.url.clear();
    return error.event.compare(0, std::strlen(ERROR_PREFIX), ERROR_PREFIX) == 0;
}

std::vector<PlayerError> PluginNotices::Take()
{
    while (Read(0) > 0) {}
    std::vector<PlayerError> taken;
    taken.swap(m_Errors);
    return taken;
}

void PluginNotices::Sync(double seconds)
{
    if (m_Descriptor < 0)
        return;
    std::string mark = std::string(DiagnosticFilter::MARK) + std::to_string(++m_Marks) + "\n";
    if (write(STDERR_FILENO, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size()))
        return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m_LastMarkSeen < m_Marks) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || Read(static_cast<int>(left.count())) < 0)
            return;
    }
}

long PluginNotices::Read(int milliseconds)
{
    if (m_Descriptor < 0)
        return -1;
    pollfd watched { m_Descriptor, POLLIN, 0 };
    int ready = poll(&watched, 1, milliseconds);
    if (ready <= 0)
        return ready < 0 && errno != EINTR ? -1 : 0;
    char buffer[4096];
    ssize_t count = read(m_Descriptor, buffer, sizeof(buffer));
    if (count <= 0)
        return count < 0 && errno == EINTR ? 0 : -1;
    m_Pending.append(buffer, static_cast<std::size_t>(count));
    Split();
    return count;
}

void PluginNotices::Count(unsigned long& lines, const PlayerError& error)
{
    if (++lines <= m_Counted)
        return;
    ++m_Counted;
    m_Errors.push_back(error);
}

void PluginNotices::Split()
{
    std::size_t start = 0;
    const std::size_t markLength = std::strlen(DiagnosticFilter::MARK);
    for (std::size_t end; (end = m_Pending.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = m_Pending.substr(start, end - start);
        PlayerError error;
        if (line.compare(0, markLength, DiagnosticFilter::MARK) == 0)
            m_LastMarkSeen = std::strtoul(line.c_str() + markLength, nullptr, 10);
        else if (Parse(line, error))
            Count(m_ErrorLines, error);
        else if (ParseReport(line, error))
            Count(m_ReportLines, error);
    }
    m_Pending.erase(0, start);
}
