// SPDX-License-Identifier: MIT
#include "DiagnosticFilter.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool WriteAll(int descriptor, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The child's whole life: lines in, to the log or the user (reports to the
// user always), the player's errors and the marks back to vbhost.
[[noreturn]] void Filter(int input, int log, int errors, bool shown, int notices)
{
    std::signal(SIGINT, SIG_IGN); // Ctrl-C ends vbhost; the child drains the pipe
    std::string pending;
    bool inReport = false;
    char buffer[8192];
    for (;;) {
        ssize_t count = read(input, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(count));
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = pending.substr(start, end - start + 1);
            bool mark = line.compare(0, std::strlen(DiagnosticFilter::MARK), DiagnosticFilter::MARK) == 0;
            if (DiagnosticFilter::IsNotice(line))
                WriteAll(notices, line.data(), line.size());
            if (mark)
                continue;
            if (log >= 0)
                WriteAll(log, line.data(), line.size());
            if (shown || DiagnosticFilter::PassesOn(line, inReport))
                WriteAll(errors, line.data(), line.size());
        }
        pending.erase(0, start);
    }
    if (log >= 0)
        WriteAll(log, pending.data(), pending.size());
    if (!pending.empty() && (shown || DiagnosticFilter::PassesOn(pending, inReport)))
        WriteAll(errors, pending.data(), pending.size());
    _exit(0);
}

} // namespace

DiagnosticFilter::~DiagnosticFilter()
{
    Finish();
}

bool DiagnosticFilter::Start(Route route, const std::string& logPath, int errors, std::string& error)
{
    int log = -1;
    if (route == Route::Logged) {
        log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log < 0) {
            error = "cannot open the log file " + logPath + ": " + std::strerror(errno);
            return false;
        }
    }
    int pipeEnds[2];
    int noticeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0 || pipe2(noticeEnds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for the diagnostic lines: ") + std::strerror(errno);
        return false;
    }
    std::fflush(stderr);
    m_Child = fork();
    if (m_Child == 0) {
        close(pipeEnds[1]);
        close(noticeEnds[0]);
        Filter(pipeEnds[0], log, errors, route == Route::Shown, noticeEnds[1]);
    }
    close(pipeEnds[0]);
    close(noticeEnds[1]);
    if (log >= 0)
        close(log);
    if (m_Child < 0) {
        close(pipeEnds[1]);
        close(noticeEnds[0]);
        error = std::string("cannot start the diagnostic filter: ") + std::strerror(errno);
        return false;
    }
    m_Notices = noticeEnds[0];
    m_SavedError = dup(STDERR_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[1]);
    return true;
}

void DiagnosticFilter::Finish()
{
    if (m_Child <= 0)
        return;
    std::fflush(stderr);
    dup2(m_SavedError, STDERR_FILENO);
    close(m_SavedError);
    int status = 0;
    while (waitpid(m_Child, &status, 0) < 0 && errno == EINTR) {}
    m_Child = -1;
    close(m_Notices);
    m_Notices = -1;
}

// The plug-in's lines for an error the player reported (see PluginNotices),
// also behind the time and thread name that VIDEOBACKEND_LOG_TIME puts in
// front.
bool DiagnosticFilter::IsNotice(const std::string& line)
{
    if (line.compare(0, std::strlen(MARK), MARK) == 0)
        return true;
    if (line.find("PlaybackController::PlaybackEventCallback(") == std::string::npos)
        return false;
    return line.find(": player reported '") != std::string::npos || line.find("' 'error ") != std::string::npos;
}

// AddressSanitizer, LeakSanitizer and ThreadSanitizer open a report with
// "==PID==ERROR:" or "WARNING: ThreadSanitizer:" and close it with
// "SUMMARY:"; UndefinedBehaviorSanitizer writes one "runtime error:" line.
bool DiagnosticFilter::PassesOn(const std::string& line, bool& inReport)
{
    static const std::regex OPENING("^(==[0-9]+==(ERROR|WARNING): |WARNING: ThreadSanitizer: )");
    if (inReport) {
        inReport = line.compare(0, 9, "SUMMARY: ") != 0;
        return true;
    }
    if (std::regex_search(line, OPENING)) {
        inReport = true;
        return true;
    }
    return line.find(": runtime error: ") != std::string::npos;
}
