// SPDX-License-Identifier: MIT
// Which diagnostic lines are written, and to which stream.
//
// By default every line goes to standard error. The box's integrator can
// change both at run time with two environment variables, read once, at
// the first VideoInitialize of the process:
//
//   VIDEOBACKEND_LOG_LEVEL  error    [ERROR] lines only
//                           info     [ERROR] and [INFO]
//                           verbose  every line (the default)
//   VIDEOBACKEND_LOG_FILE   a file that the lines are appended to instead
//
// [DEBUG] lies between info and verbose, and so do the bare lines (the '*'
// banners, the "arg = ... val = ..." lines and the [CC] call-rate lines),
// which go with the [DEBUG] lines they stand among. A line below the level
// is dropped before anything is formatted: the check is one relaxed atomic
// load. Lines that pass are written byte for byte as without the settings.
//
// Threads: Writes and Stream may be called from any thread at any time.
// Apply replaces the settings; it is called once in production (the first
// VideoInitialize, before the plug-in starts a thread), and by tests while
// no other thread writes lines, since it closes the file it replaces.
#ifndef SUPPORT_LOGSETTINGS_H
#define SUPPORT_LOGSETTINGS_H

#include <atomic>
#include <stdio.h>

class LogSettings {
public:
    enum Level { LEVEL_ERROR, LEVEL_INFO, LEVEL_DEBUG, LEVEL_VERBOSE };

    // Applies the environment's settings the first time it is called.
    static void ReadEnvironment();
    // level and path as the two variables give them: null or empty for the
    // default. An unknown level writes every line and an unopenable file
    // writes to standard error, each after one [ERROR] line saying so.
    static void Apply(const char* level, const char* path);

    static bool Writes(Level level)
    {
        return level <= m_Level.load(std::memory_order_relaxed);
    }
    static FILE* Stream();

private:
    static bool ParseLevel(const char* text, Level& level);
    static FILE* OpenFile(const char* path);

    static std::atomic<int> m_Level;
    static std::atomic<FILE*> m_File;
    static std::atomic<bool> m_EnvironmentRead;
};

#endif
