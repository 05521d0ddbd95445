// SPDX-License-Identifier: MIT
#include "LogTally.h"

#include <fstream>

namespace {

// Tallies the lines of the plug-in's log and follows which user is registered with the controller.
// Single texts, lists and files all pass through Add, which compares each line with the patterns
// below; a line that matches none only raises the total. The patterns must equal the logged text
// character for character, or the counts silently stay at zero. The registered user is remembered
// from line to line, so lines must be added in the order they were logged, and nothing here locks,
// so calls from several threads need outside ordering.
const std::string REFUSED_LINE = "[ERROR] static void VornStbApi::VornStbEventCallback(vornstbapi_playbackState, "
                                 "vornstbapi_playbackState, vornstbapi_playbackEvent): failed to queue event!";
const std::string HANDLED_PREFIX = "[VERBOSE] void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
                                   "vornstbapi_playbackState, vornstbapi_playbackEvent): ";
const std::string BANNER_LINE = "************** PlaybackController::Destroy() **********************";
const std::string REGISTRATION_PREFIX = "[VERBOSE] virtual void PlaybackController::RegisterPlaybackEventHandler(void "
                                        "(*)(IPlaybackController::PlaybackEvents&, void*), void*): ";
// How glibc prints a null pointer with %p.
const std::string NULL_POINTER = "(nil)";

const size_t KEPT_VIOLATIONS = 20;

bool StartsWith(const std::string& line, const std::string& prefix)
{
    // A line shorter than the prefix compares unequal, so no length check is needed.
    return line.compare(0, prefix.size(), prefix) == 0;
}

std::string WithoutNewline(const std::string& line)
{
    // The empty test must come first, because back() on an empty string is undefined. Removing the
    // newline lets logged texts and lines read by getline match the same patterns.
    return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

} // namespace

LogTally::LogTally()
    : m_Lines(0)
    , m_Refused(0)
    , m_Handled(0)
    , m_Banners(0)
    , m_Registrations(0)
{
}

void LogTally::Add(const std::string& text)
{
    const std::string line = WithoutNewline(text);
    ++m_Lines;
    if (line == REFUSED_LINE) {
        ++m_Refused;
    } else if (StartsWith(line, HANDLED_PREFIX)) {
        ++m_Handled;
    } else if (line == BANNER_LINE) {
        ++m_Banners;
    } else if (StartsWith(line, REGISTRATION_PREFIX)) {
        Registration(line.substr(REGISTRATION_PREFIX.size()));
    }
}

void LogTally::AddLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        Add(line);
    }
}

bool LogTally::AddFile(const std::string& path)
{
    // When the file cannot be opened, the counts stay as they were. Otherwise its lines add to
    // what was tallied before, so a registration may span two files.
    std::ifstream file(path);
    if (!file) {
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        Add(line);
    }
    return true;
}

long long LogTally::Lines() const
{
    return m_Lines;
}

long long LogTally::Refused() const
{
    return m_Refused;
}

long long LogTally::Handled() const
{
    return m_Handled;
}

long long LogTally::Banners() const
{
    return m_Banners;
}

long long LogTally::Registrations() const
{
    return m_Registrations;
}

std::vector<std::string> LogTally::Violations() const
{
    return m_Violations;
}

// The message is the handler and the user pointer; a cleared registration
// shows a null handler.
void LogTally::Registration(const std::string& handlerAndUser)
{
    ++m_Registrations;
    const size_t blank = handlerAndUser.find(' ');
    // Without a blank, find gives npos and substr takes the whole text as the handler. For "0x10
    // 0x20" the handler is 0x10 and the user 0x20.
    const std::string handler = handlerAndUser.substr(0, blank);
    const std::string user = blank == std::string::npos ? "" : handlerAndUser.substr(blank + 1);
    if (handler == NULL_POINTER) {
        // An empty user stands for no registration, so the next one is accepted without a
        // violation.
        m_RegisteredUser.clear();
        return;
    }
    // A registration must be cleared before the next one, even for the same user. Past the limit,
    // further violations are dropped without being counted.
    if (!m_RegisteredUser.empty() && m_Violations.size() < KEPT_VIOLATIONS) {
        m_Violations.push_back("proxy " + user + " registered with the controller while proxy " + m_RegisteredUser
            + " still was: two owners of the player");
    }
    // The newest user takes over even after a violation, so a third registration is compared with
    // the second, not the first.
    m_RegisteredUser = user;
}
