// SPDX-License-Identifier: MIT
#include "StderrCapture.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

// Present when a sanitizer's runtime is linked in.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

// The weak symbol has a null address when no sanitizer runtime is linked, hence the test. The
// pointer argument carries the descriptor number itself.
void SendSanitizerReportsTo(int fd)
{
    if (__sanitizer_set_report_fd != nullptr) {
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    }
}

// An empty TMPDIR counts as unset. The six X at the end are required by mkstemp.
std::string TemporaryPattern()
{
    const char* directory = std::getenv("TMPDIR");
    return std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/vb-stderr-XXXXXX";
}

} // namespace

// m_Path must stay declared before m_File: mkstemp writes the final name into it, and unlink needs
// that name later. If mkstemp fails, fdopen gets -1 and returns null.
StderrCapture::StderrCapture(SanitizerReports reports)
    : m_Path(TemporaryPattern())
    , m_File(fdopen(mkstemp(&m_Path[0]), "w+"))
    , m_SavedFd(-1)
    , m_Redirected(true)
    , m_ReportsToRealStderr(reports == SanitizerReports::ToRealStderr)
{
    if (m_File == nullptr) {
        throw std::runtime_error("StderrCapture: no temporary file");
    }
    // Text still buffered belongs to the old destination, so it must leave before descriptor 2
    // changes.
    std::fflush(stderr);
    m_SavedFd = dup(STDERR_FILENO);
    if (m_ReportsToRealStderr) {
        SendSanitizerReportsTo(m_SavedFd);
    }
    dup2(fileno(m_File), STDERR_FILENO);
}

StderrCapture::~StderrCapture()
{
    // Restore copies m_SavedFd back to descriptor 2, so it must run before the close.
    Restore();
    close(m_SavedFd);
    std::fclose(m_File);
    unlink(m_Path.c_str());
}

void StderrCapture::Restore()
{
    // Lets the destructor follow an early Restore() without redirecting descriptor 2 a second
    // time.
    if (!m_Redirected) {
        return;
    }
    std::fflush(stderr);
    dup2(m_SavedFd, STDERR_FILENO);
    if (m_ReportsToRealStderr) {
        // The destructor closes m_SavedFd, so reports must stop using it.
        SendSanitizerReportsTo(STDERR_FILENO);
    }
    m_Redirected = false;
}

int StderrCapture::RealStderr() const
{
    return m_SavedFd;
}

const std::string& StderrCapture::Path() const
{
    return m_Path;
}

// fd 2 shares the file's offset, so pread leaves the writers' position alone.
std::string StderrCapture::Text() const
{
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    ssize_t length;
    // The text's size is the next offset: 5000 bytes arrive as 4096 from offset 0 and 904 from
    // 4096, then a result of 0 ends the loop, as an error would.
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
        // For "a\nb" the first piece is "a\n" with next at 2, and the second is "b", ending at the
        // text's size.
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
