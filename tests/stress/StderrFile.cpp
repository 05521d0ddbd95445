#include "StderrFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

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
