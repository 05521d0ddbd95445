// SPDX-License-Identifier: MIT
#include "DiagnosticFilter.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child answers within microseconds; a bound in case it has hung.
const double ERROR_LINES_SYNC_SECONDS = 2.0;

// Diverts standard error through a pipe into a forked child that logs everything and repeats only
// sanitizer reports to the user. Start builds the pipe and the child, then puts the pipe in place
// of descriptor 2; Finish undoes that, which ends the child's input, and waits for it. In the
// child, Filter cuts the stream into lines and asks PassesOn about each, with one flag remembering
// whether a report is open.
bool WriteAll(int descriptor, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A result of zero also counts as failure, which keeps the loop from spinning without
        // progress.
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The last line vbhost writes into the pipe. The child ends there rather
// than at the pipe's close: a process started meanwhile may keep a copy of
// the pipe's end long after vbhost has finished (a sanitizer's symbolizer
// lives as long as the process that started it).
const std::string END_LINE = "\001vbhost end\n";

// Reads the pipe until it ends or onLines returns false, handing the
// complete lines of each read (each with its '\n', none for a read without
// one) to onLines; returns the last line if the writer left it unended.
template <typename OnLines>
std::string ReadLines(int input, OnLines onLines)
{
    std::string pending;
    char buffer[8192];
    for (bool more = true; more;) {
        ssize_t count = read(input, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(count));
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(pending.substr(start, end - start + 1));
        pending.erase(0, start);
        more = onLines(lines);
    }
    return pending;
}

bool IsMark(const std::string& line)
{
    return line.compare(0, std::strlen(DiagnosticFilter::MARK), DiagnosticFilter::MARK) == 0;
}

// The child's whole life: lines in, to the log or the user (reports to the
// user always); the lines vbhost reads and the marks back to vbhost.
[[noreturn]] void Filter(int input, int log, int errors, bool shown, int back)
{
    std::signal(SIGINT, SIG_IGN); // Ctrl-C ends vbhost; the child drains the pipe
    bool inReport = false;
    std::string pending = ReadLines(input, [&](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            if (line == END_LINE)
                return false;
            if (DiagnosticFilter::IsNotice(line) || DiagnosticFilter::IsErrorLine(line))
                WriteAll(back, line.data(), line.size());
            if (IsMark(line))
                continue;
            if (log >= 0)
                WriteAll(log, line.data(), line.size());
            if (shown || DiagnosticFilter::PassesOn(line, inReport))
                WriteAll(errors, line.data(), line.size());
        }
        return true;
    });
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
    int backEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for the diagnostic lines: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(backEnds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for the diagnostic lines: ") + std::strerror(errno);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return false;
    }
    std::fflush(stderr);
    m_Child = fork();
    if (m_Child == 0) {
        close(pipeEnds[1]);
        close(backEnds[0]);
        Filter(pipeEnds[0], log, errors, route == Route::Shown, backEnds[1]);
    }
    close(pipeEnds[0]);
    close(backEnds[1]);
    if (log >= 0)
        close(log);
    if (m_Child < 0) {
        close(pipeEnds[1]);
        close(backEnds[0]);
        error = std::string("cannot start the diagnostic filter: ") + std::strerror(errno);
        return false;
    }
    const int back = backEnds[0];
    m_Reader = std::thread([this, back] { ReadBack(back); });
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
    WriteAll(STDERR_FILENO, END_LINE.data(), END_LINE.size());
    dup2(m_SavedError, STDERR_FILENO);
    close(m_SavedError);
    int status = 0;
    while (waitpid(m_Child, &status, 0) < 0 && errno == EINTR) {}
    m_Child = -1;
    if (m_Reader.joinable())
        m_Reader.join();
}

void DiagnosticFilter::Sync(double seconds)
{
    if (m_Child <= 0)
        return;
    unsigned long mark;
    {
        std::lock_guard<std::mutex> ordered(m_MarkMutex);
        mark = ++m_MarksSent;
        std::string line = std::string(MARK) + std::to_string(mark) + "\n";
        std::fflush(stderr);
        if (!WriteAll(STDERR_FILENO, line.data(), line.size()))
            return;
    }
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Back.wait_for(lock, std::chrono::duration<double>(seconds),
        [this, mark] { return m_LastMarkBack >= mark || m_Ended; });
}

std::vector<DiagnosticLine> DiagnosticFilter::LinesBack(std::size_t from)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (from >= m_Lines.size())
        return {};
    return std::vector<DiagnosticLine>(m_Lines.begin() + static_cast<long>(from), m_Lines.end());
}

std::vector<DiagnosticLine> DiagnosticFilter::ErrorLines()
{
    Sync(ERROR_LINES_SYNC_SECONDS);
    std::vector<DiagnosticLine> errors;
    for (DiagnosticLine& line : LinesBack(0)) {
        if (IsErrorLine(line.text))
            errors.push_back(std::move(line));
    }
    return errors;
}

// On the reader thread, until the child closes its end.
void DiagnosticFilter::ReadBack(int input)
{
    ReadLines(input, [this](const std::vector<std::string>& lines) {
        auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const std::string& ended : lines) {
            std::string line = ended.substr(0, ended.size() - 1);
            if (IsMark(line))
                m_LastMarkBack = std::strtoul(line.c_str() + std::strlen(MARK), nullptr, 10);
            else
                m_Lines.push_back(DiagnosticLine { now, line });
        }
        m_Back.notify_all();
        return true;
    });
    close(input);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Ended = true;
    m_Back.notify_all();
}

bool DiagnosticFilter::IsErrorLine(const std::string& line)
{
    static const std::regex ERROR_LINE(
        "^([0-9]+\\.[0-9]{6} |[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z )?([a-z]+ )?\\[ERROR\\] ");
    if (line.compare(0, 8, "[ERROR] ") == 0)
        return true;
    return line.find("[ERROR] ") != std::string::npos && std::regex_search(line, ERROR_LINE);
}

// The plug-in's lines for an error the player reported (see PluginNotices),
// also behind the time and thread name that VIDEOBACKEND_LOG_TIME puts in
// front.
bool DiagnosticFilter::IsNotice(const std::string& line)
{
    if (IsMark(line))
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
        // The closing SUMMARY line clears the flag but is itself still passed on.
        inReport = line.compare(0, 9, "SUMMARY: ") != 0;
        return true;
    }
    if (std::regex_search(line, OPENING)) {
        inReport = true;
        return true;
    }
    return line.find(": runtime error: ") != std::string::npos;
}
