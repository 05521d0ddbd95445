// SPDX-License-Identifier: MIT
#include "support/LogSettings.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "support/Log.h"

namespace {

const char* const SIGNATURE = "static void LogSettings::Apply(const char*, const char*)";

struct LevelName {
    const char* name;
    LogSettings::Level level;
};

// LEVEL_DEBUG has no entry: "debug" fails to parse, and Apply then falls back to LEVEL_VERBOSE,
// which lets [DEBUG] lines through too.
const LevelName LEVEL_NAMES[] = {
    { "error", LogSettings::LEVEL_ERROR },
    { "info", LogSettings::LEVEL_INFO },
    { "verbose", LogSettings::LEVEL_VERBOSE },
};

bool IsUnset(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

} // namespace

std::atomic<int> LogSettings::m_Level(LogSettings::LEVEL_VERBOSE);
std::atomic<FILE*> LogSettings::m_File(nullptr);
std::atomic<bool> LogSettings::m_EnvironmentRead(false);

void LogSettings::ReadEnvironment()
{
    // The exchange tests and sets the flag in one step, so a single caller goes on to Apply; a
    // concurrent one may return before the settings are in place.
    if (m_EnvironmentRead.exchange(true)) {
        return;
    }
    Apply(getenv("VIDEOBACKEND_LOG_LEVEL"), getenv("VIDEOBACKEND_LOG_FILE"));
}

void LogSettings::Apply(const char* level, const char* path)
{
    // Cleared before the close, so that Stream gives stderr, not a closed file, to the error line
    // OpenFile may write.
    FILE* previous = m_File.exchange(nullptr);
    if (previous != nullptr) {
        fclose(previous);
    }
    // The file first, so that a complaint about the level lands in it.
    if (!IsUnset(path)) {
        m_File.store(OpenFile(path));
    }
    Level parsed = LEVEL_VERBOSE;
    if (!IsUnset(level) && !ParseLevel(level, parsed)) {
        // Passes whatever level was in force, since LEVEL_ERROR is 0, the lowest. parsed still
        // holds LEVEL_VERBOSE: ParseLevel sets it only on a match.
        Log::Error(SIGNATURE, ": VIDEOBACKEND_LOG_LEVEL '%s' is none of error, info, verbose; writing every line",
            level);
    }
    m_Level.store(parsed);
}

FILE* LogSettings::Stream()
{
    // Acquire pairs with the store in Apply: a thread that sees the file also sees it set to
    // unbuffered.
    FILE* file = m_File.load(std::memory_order_acquire);
    return file != nullptr ? file : stderr;
}

bool LogSettings::ParseLevel(const char* text, Level& level)
{
    for (const auto& name : LEVEL_NAMES) {
        if (strcasecmp(text, name.name) == 0) {
            level = name.level;
            return true;
        }
    }
    return false;
}

FILE* LogSettings::OpenFile(const char* path)
{
    // Not inherited by the programs that the browser starts.
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    FILE* file = fd >= 0 ? fdopen(fd, "a") : nullptr;
    if (file == nullptr) {
        Log::Error(SIGNATURE, ": cannot open VIDEOBACKEND_LOG_FILE '%s': %s; writing to standard error", path,
            strerror(errno));
        // A failed fdopen leaves the descriptor open. Closing it after the error line keeps errno
        // intact for strerror.
        if (fd >= 0) {
            close(fd);
        }
        return nullptr;
    }
    // Unbuffered like standard error: each line is one write(2), appended
    // whole even when other processes append to the same file.
    setvbuf(file, nullptr, _IONBF, 0);
    return file;
}
