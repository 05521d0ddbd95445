#include "StderrCapture.h"

#include <unistd.h>

#include <stdexcept>

StderrCapture::StderrCapture()
    : m_File(std::tmpfile())
    , m_SavedFd(-1)
{
    if (m_File == nullptr) {
        throw std::runtime_error("StderrCapture: no temporary file");
    }
    std::fflush(stderr);
    m_SavedFd = dup(STDERR_FILENO);
    dup2(fileno(m_File), STDERR_FILENO);
}

StderrCapture::~StderrCapture()
{
    std::fflush(stderr);
    dup2(m_SavedFd, STDERR_FILENO);
    close(m_SavedFd);
    std::fclose(m_File);
}

// fd 2 shares the file's offset, so pread leaves the writers' position alone.
std::string StderrCapture::Text() const
{
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    ssize_t length;
    while ((length = pread(fileno(m_File), buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0) {
        text.append(buffer, static_cast<size_t>(length));
    }
    return text;
}

std::vector<std::string> StderrCapture::Lines() const
{
    const std::string text = Text();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

std::vector<std::string> StderrCapture::LinesWith(const std::string& text) const
{
    std::vector<std::string> matching;
    for (const std::string& line : Lines()) {
        if (line.find(text) != std::string::npos) {
            matching.push_back(line);
        }
    }
    return matching;
}
