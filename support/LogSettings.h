// SPDX-License-Identifier: MIT
// Which diagnostic lines are written, to which stream, and what stands in
// front of them.
//
// By default every line goes to standard error. The box's integrator can
// change that at run time with three environment variables, read once, at
// the first VideoInitialize of the process:
//
//   VIDEOBACKEND_LOG_LEVEL  none     no line at all
//                           error    [ERROR] lines only (also: warn, warning)
//                           info     [ERROR] and [INFO]
//                           verbose  every line (the default; also: debug)
//                           0 to 9   0 none, 1 to 3 error, 4 info, 5 and up
//                                    verbose, as the numbers of GST_DEBUG
//   VIDEOBACKEND_LOG_FILE   a file that the lines are appended to instead
//   VIDEOBACKEND_LOG_TIME   monotonic  seconds since that VideoInitialize
//                           realtime   UTC, ISO 8601 with microseconds
//                           and then the writing thread's short name
//                           (LogThreadName) in front of every line
//
// [DEBUG] lies between info and verbose, and so do the bare lines (the '*'
// banners, the "arg = ... val = ..." lines and the [CC] call-rate lines),
// which go with the [DEBUG] lines they stand among. A line below the level
// is dropped before anything is formatted: the check is one relaxed atomic
// load. Lines that pass are written byte for byte as without the settings,
// after the time when one is asked for.
//
// The file is opened without blocking (a FIFO that nobody reads is refused
// at once), append-only and close-on-exec. When a write to it fails, one
// [ERROR] line on standard error says so, and standard error takes that
// line and every later one.
//
// Threads: Writes, Stream, Time and FileFailed may be called from any
// thread at any time. Apply and ApplyTime replace the settings; they are
// called once in production (the first VideoInitialize, before the plug-in
// starts a thread), and by tests while no other thread writes lines, since
// Apply closes the file it replaces. A file given up after a failed write
// stays open: another thread may still hold its lock.
#ifndef SUPPORT_LOGSETTINGS_H
#define SUPPORT_LOGSETTINGS_H

#include <atomic>
#include <stddef.h>
#include <stdio.h>
#include <time.h>

class LogSettings {
public:
    enum Level { LEVEL_NONE = -1, LEVEL_ERROR, LEVEL_INFO, LEVEL_DEBUG, LEVEL_VERBOSE };
    enum TimeStamp { TIME_NONE, TIME_MONOTONIC, TIME_REALTIME };

    // Applies the environment's settings the first time it is called.
    static void ReadEnvironment();
    // level and path as the two variables give them: null or empty for the
    // default. An unknown level writes every line and an unopenable file
    // writes to standard error, each after one [ERROR] line saying so.
    static void Apply(const char* level, const char* path);
    // time as VIDEOBACKEND_LOG_TIME gives it, null or empty for none; an
    // unknown value leaves the lines without time, after one [ERROR] line.
    // Monotonic times count from this call.
    static void ApplyTime(const char* time);

    static bool Writes(Level level)
    {
        return level <= m_Level.load(std::memory_order_relaxed);
    }
    static FILE* Stream();

    // The text that goes in front of a line written now on this thread,
    // "12.345678 browser " or "2027-01-01T15:26:03.123456Z dispatch ",
    // into `text` of `capacity` bytes; its length, 0 without times.
    static size_t Time(char* text, size_t capacity);

    // A write to `stream` failed with `error`: if it is the log file, the
    // first such failure says so on standard error and leaves the file.
    static void FileFailed(FILE* stream, int error);

private:
    static bool ParseLevel(const char* text, Level& level);
    static bool ParseNumber(const char* text, Level& level);
    static FILE* OpenFile(const char* path);
    static void KeepPath(const char* path);

    static std::atomic<int> m_Level;
    static std::atomic<FILE*> m_File;
    static std::atomic<bool> m_EnvironmentRead;
    static std::atomic<int> m_TimeStamp;
    static struct timespec m_Start;
    static char m_Path[256];
};

#endif
