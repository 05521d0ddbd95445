#include "StderrFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

// Present when a sanitizer's runtime is linked in: its reports then go to
// the real standard error, where a person (or CI) sees them, and not into
// the file with the plug-in's lines.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

void SendSanitizerReportsTo(int fd)
{
    if (__sanitizer_set_report_fd != nullptr) {
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    }
}

std::string TemporaryPattern()
{
    const char* directory = std::getenv("TMPDIR");
    return std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/vb-stress-XXXXXX";
}

} // namespace

StderrFile::StderrFile()
    : m_SavedFd(-1)
    , m_Redirected(false)
{
    std::string pattern = TemporaryPattern();
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        throw std::runtime_error("StderrFile: no temporary file");
    }
    m_Path = path.data();
    std::fflush(stderr);
    m_SavedFd = dup(STDERR_FILENO);
    SendSanitizerReportsTo(m_SavedFd);
    dup2(fd, STDERR_FILENO);
    close(fd);
    m_Redirected = true;
}

StderrFile::~StderrFile()
{
    Restore();
    close(m_SavedFd);
    unlink(m_Path.c_str());
}

void StderrFile::Restore()
{
    if (!m_Redirected) {
        return;
    }
    std::fflush(stderr);
    dup2(m_SavedFd, STDERR_FILENO);
    SendSanitizerReportsTo(STDERR_FILENO);
    m_Redirected = false;
}

int StderrFile::RealStderr() const
{
    return m_SavedFd;
}

const std::string& StderrFile::Path() const
{
    return m_Path;
}
