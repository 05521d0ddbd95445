// SPDX-License-Identifier: MIT
#include "support/LogSettings.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "support/Log.h"
#include "support/LogThreadName.h"
#include "support/SystemTime.h"

namespace {

const char* const SIGNATURE = "static void LogSettings::Apply(const char*, const char*)";

struct LevelName {
    const char* name;
    LogSettings::Level level;
};

// The words integrators bring from other logs. There is no level between
// error and info, so a warning level keeps the errors.
const LevelName LEVEL_NAMES[] = {
    { "none", LogSettings::LEVEL_NONE },
    { "error", LogSettings::LEVEL_ERROR },
    { "warn", LogSettings::LEVEL_ERROR },
    { "warning", LogSettings::LEVEL_ERROR },
    { "info", LogSettings::LEVEL_INFO },
    { "debug", LogSettings::LEVEL_VERBOSE },
    { "verbose", LogSettings::LEVEL_VERBOSE },
};

// GST_DEBUG's numbers: 1 to 3 are its error, warning and fixme.
const unsigned long FIRST_INFO_NUMBER = 4;
const unsigned long FIRST_VERBOSE_NUMBER = 5;

struct TimeName {
    const char* name;
    LogSettings::TimeStamp stamp;
};

const TimeName TIME_NAMES[] = {
    { "monotonic", LogSettings::TIME_MONOTONIC },
    { "realtime", LogSettings::TIME_REALTIME },
};

bool IsUnset(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

// What the open's failure means for the integrator.
const char* OpenFailure(int error)
{
    return error == ENXIO ? "it is a FIFO that no process reads" : strerror(error);
}

// A line's time is printed by hand: snprintf and gmtime_r would cost
// half as much again as the line's write. m_At passes m_End when the
// text does not fit.
struct TimeText {
    char* m_At;
    char* m_End;
};

void AppendText(TimeText& out, const char* text)
{
    for (; *text != '\0'; ++text, ++out.m_At) {
        if (out.m_At < out.m_End) {
            *out.m_At = *text;
        }
    }
}

// At least `digits` digits, with leading zeros.
void AppendNumber(TimeText& out, unsigned long long value, int digits)
{
    char reversed[24];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || count < digits);
    char text[24];
    for (int index = 0; index < count; ++index) {
        text[index] = reversed[count - 1 - index];
    }
    text[count] = '\0';
    AppendText(out, text);
}

// "2027-01-01T15:26:03" for seconds since 1970 in UTC: the civil date of
// a day count, in the proleptic Gregorian calendar's 400-year eras.
void AppendDate(TimeText& out, long long seconds)
{
    const long long SECONDS_PER_DAY = 86400;
    long long days = seconds / SECONDS_PER_DAY;
    long long second = seconds % SECONDS_PER_DAY;
    if (second < 0) {
        second += SECONDS_PER_DAY;
        --days;
    }
    days += 719468; // from 1970-01-01 to 0000-03-01
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shiftedMonth = (5 * dayOfYear + 2) / 153; // March is 0
    const long long day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const long long month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    AppendNumber(out, static_cast<unsigned long long>(year < 0 ? 0 : year), 4);
    AppendText(out, "-");
    AppendNumber(out, static_cast<unsigned long long>(month), 2);
    AppendText(out, "-");
    AppendNumber(out, static_cast<unsigned long long>(day), 2);
    AppendText(out, "T");
    AppendNumber(out, static_cast<unsigned long long>(second / 3600), 2);
    AppendText(out, ":");
    AppendNumber(out, static_cast<unsigned long long>(second / 60 % 60), 2);
    AppendText(out, ":");
    AppendNumber(out, static_cast<unsigned long long>(second % 60), 2);
}

// The date and time of the second, kept per thread: a thread writes many
// lines in one second.
void AppendDateOnce(TimeText& out, long long seconds)
{
    static thread_local long long cachedSecond = -1;
    static thread_local char cachedDate[24];
    if (seconds != cachedSecond) {
        TimeText date = { cachedDate, cachedDate + sizeof(cachedDate) - 1 };
        AppendDate(date, seconds);
        *date.m_At = '\0';
        cachedSecond = seconds;
    }
    AppendText(out, cachedDate);
}

} // namespace

std::atomic<int> LogSettings::m_Level(LogSettings::LEVEL_VERBOSE);
std::atomic<FILE*> LogSettings::m_File(nullptr);
std::atomic<bool> LogSettings::m_EnvironmentRead(false);
std::atomic<int> LogSettings::m_TimeStamp(LogSettings::TIME_NONE);
struct timespec LogSettings::m_Start;
char LogSettings::m_Path[256];

void LogSettings::ReadEnvironment()
{
    if (m_EnvironmentRead.exchange(true)) {
        return;
    }
    Apply(getenv("VIDEOBACKEND_LOG_LEVEL"), getenv("VIDEOBACKEND_LOG_FILE"));
    ApplyTime(getenv("VIDEOBACKEND_LOG_TIME"));
}

void LogSettings::Apply(const char* level, const char* path)
{
    FILE* previous = m_File.exchange(nullptr);
    if (previous != nullptr) {
        fclose(previous);
    }
    // The file first, so that a complaint about the level lands in it.
    if (!IsUnset(path)) {
        KeepPath(path);
        m_File.store(OpenFile(path));
    }
    Level parsed = LEVEL_VERBOSE;
    if (!IsUnset(level) && !ParseLevel(level, parsed)) {
        Log::Error(SIGNATURE,
            ": VIDEOBACKEND_LOG_LEVEL '%s' is none of none, error, warn, info, debug, verbose or a number; writing "
            "every line",
            level);
    }
    m_Level.store(parsed);
}

void LogSettings::ApplyTime(const char* time)
{
    SystemTime::ReadMonotonicClock(&m_Start);
    TimeStamp stamp = TIME_NONE;
    if (!IsUnset(time)) {
        bool known = false;
        for (const auto& name : TIME_NAMES) {
            if (strcasecmp(time, name.name) == 0) {
                stamp = name.stamp;
                known = true;
            }
        }
        if (!known) {
            Log::Error("static void LogSettings::ApplyTime(const char*)",
                ": VIDEOBACKEND_LOG_TIME '%s' is neither monotonic nor realtime; writing lines without time", time);
        }
    }
    m_TimeStamp.store(stamp);
}

FILE* LogSettings::Stream()
{
    // Acquire pairs with the store in Apply: a thread that sees the file also sees it set to
    // unbuffered.
    FILE* file = m_File.load(std::memory_order_acquire);
    return file != nullptr ? file : stderr;
}

size_t LogSettings::Time(char* text, size_t capacity)
{
    const int stamp = m_TimeStamp.load(std::memory_order_relaxed);
    if (stamp == TIME_NONE) {
        return 0;
    }
    struct timespec now;
    TimeText out = { text, text + capacity };
    if (stamp == TIME_MONOTONIC) {
        SystemTime::ReadMonotonicClock(&now);
        long long seconds = static_cast<long long>(now.tv_sec - m_Start.tv_sec);
        long nanoseconds = now.tv_nsec - m_Start.tv_nsec;
        if (nanoseconds < 0) {
            --seconds;
            nanoseconds += 1000000000L;
        }
        AppendNumber(out, seconds < 0 ? 0 : static_cast<unsigned long long>(seconds), 1);
        now.tv_nsec = nanoseconds;
    } else {
        SystemTime::ReadRealTimeClock(&now);
        AppendDateOnce(out, static_cast<long long>(now.tv_sec));
    }
    AppendText(out, ".");
    AppendNumber(out, static_cast<unsigned long long>(now.tv_nsec / 1000), 6);
    AppendText(out, stamp == TIME_MONOTONIC ? " " : "Z ");
    AppendText(out, LogThreadName::Current());
    AppendText(out, " ");
    return out.m_At < out.m_End ? static_cast<size_t>(out.m_At - text) : 0;
}

void LogSettings::FileFailed(FILE* stream, int error)
{
    FILE* expected = stream;
    if (stream == stderr || !m_File.compare_exchange_strong(expected, nullptr)) {
        return;
    }
    Log::Error("static void LogSettings::FileFailed(FILE*, int)",
        ": cannot write to VIDEOBACKEND_LOG_FILE '%s': %s; writing to standard error", m_Path, strerror(error));
}

bool LogSettings::ParseLevel(const char* text, Level& level)
{
    for (const auto& name : LEVEL_NAMES) {
        if (strcasecmp(text, name.name) == 0) {
            level = name.level;
            return true;
        }
    }
    return ParseNumber(text, level);
}

bool LogSettings::ParseNumber(const char* text, Level& level)
{
    if (text[0] < '0' || text[0] > '9') {
        return false;
    }
    char* end = nullptr;
    // A number too big for its type comes back as the largest: "5 and up".
    const unsigned long number = strtoul(text, &end, 10);
    if (*end != '\0') {
        return false;
    }
    level = number == 0                 ? LEVEL_NONE
        : number < FIRST_INFO_NUMBER    ? LEVEL_ERROR
        : number < FIRST_VERBOSE_NUMBER ? LEVEL_INFO
                                        : LEVEL_VERBOSE;
    return true;
}

FILE* LogSettings::OpenFile(const char* path)
{
    // Without blocking: an open of a FIFO that nobody reads, or of a device
    // that does not answer, would hang the browser's start-up. Not
    // inherited by the programs that the browser starts.
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    const int openError = errno;
    const int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
    FILE* file = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "a") : nullptr;
    if (file == nullptr) {
        Log::Error(SIGNATURE, ": cannot open VIDEOBACKEND_LOG_FILE '%s': %s; writing to standard error", path,
            OpenFailure(fd >= 0 ? errno : openError));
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

// For the line that says a write failed, long after the open.
void LogSettings::KeepPath(const char* path)
{
    strncpy(m_Path, path, sizeof(m_Path) - 1);
    m_Path[sizeof(m_Path) - 1] = '\0';
}
