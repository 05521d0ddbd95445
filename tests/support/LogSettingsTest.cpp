// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "StderrCapture.h"
#include "VirtualTime.h"
#include "support/Log.h"
#include "support/LogSettings.h"
#include "support/LogThreadName.h"
#include "support/SystemTime.h"

namespace {

// Runs one set of log calls under different settings and compares the bytes that arrive on
// standard error, in a file or in a FIFO with exact expected lines. LogSettings holds its state
// for the whole process, so a test applies its settings, writes, checks, and leaves the reset to
// the fixture's TearDown. The line constants mirror the calls in WriteOneOfEach one for one, so a
// change to either needs the same change in the other. Tests of time prefixes put a controlled
// clock in place before they turn the prefix on.
const char* const ERROR_LINE = "[ERROR] void f(): e 1\n";
const char* const INFO_LINE = "[INFO] void f(): i 2\n";
const char* const DEBUG_LINE = "[DEBUG] void f(): d 3\n";
const char* const VERBOSE_LINE = "[VERBOSE] void f(): 0.500000\n";
const char* const BARE_LINE = "arg = url val = sim://clip\n";
const char* const SETTINGS_SIGNATURE = "[ERROR] static void LogSettings::Apply(const char*, const char*): ";

// One line of each kind, with arguments, as the plug-in writes them.
void WriteOneOfEach()
{
    Log::Error("void f()", ": e %d", 1);
    Log::Info("void f()", ": i %d", 2);
    Log::Debug("void f()", ": d %d", 3);
    Log::Verbose("void f()", ": %f", 0.5);
    // Bare adds neither a tag nor a newline, so this format brings its own \n, unlike the four
    // calls above it.
    Log::Bare("arg = %s val = %s\n", "url", "sim://clip");
}

// A file that cannot be opened reads as an empty string, the same as an empty file. The tests call
// this while the log still has the file open, so they also need each line to have left the
// stream's buffer by then.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every test leaves the defaults behind: all lines, standard error.
class LogSettingsTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test body early. The log is moved back to standard error
    // before its file is removed; m_Path stays empty in tests that never asked for a file.
    void TearDown() override
    {
        LogSettings::Apply(nullptr, nullptr);
        LogSettings::ApplyTime(nullptr);
        if (!m_Path.empty()) {
            std::remove(m_Path.c_str());
        }
    }

    const std::string& TemporaryPath()
    {
        // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. Call TemporaryPath once per test: m_Path holds a single name, and
        // TearDown removes only that one.
        char path[] = "/tmp/vb-log-settings-XXXXXX";
        const int fd = mkstemp(path);
        close(fd);
        m_Path = path;
        return m_Path;
    }

    std::string m_Path;
};

struct LevelCase {
    const char* name;
    const char* level;
    std::string expected;
};

// GoogleTest finds this overload by the argument's type and names a failing row with it instead of
// dumping the struct's bytes.
void PrintTo(const LevelCase& levelCase, std::ostream* out)
{
    *out << levelCase.name;
}

// WithParamInterface adds only GetParam; TestWithParam would bring in a second ::testing::Test
// base beside the fixture's.
class LogLevelTest : public LogSettingsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LogLevelTest, WritesTheLinesOfTheLevelByteForByte)
{
    // The capture starts before Apply, because an unknown level is reported from inside Apply.
    StderrCapture capture;
    LogSettings::Apply(GetParam().level, nullptr);
    WriteOneOfEach();
    EXPECT_EQ(GetParam().expected, capture.Text());
}

const std::string EVERY_LINE = std::string(ERROR_LINE) + INFO_LINE + DEBUG_LINE + VERBOSE_LINE + BARE_LINE;

// Follows the quoted value in the report, as in "VIDEOBACKEND_LOG_LEVEL 'loud' is none of none,
// ...". EVERY_LINE comes after it in the table, since an unknown level filters nothing.
const std::string UNKNOWN_LEVEL
    = "is none of none, error, warn, info, debug, verbose or a number; writing every line\n";

// Bare lines go with debug: "info" and "4" drop them. Case does not matter, and a number must be
// digits throughout, so "4x" and "-1" are reported. A number too big for 64 bits still counts as
// the highest level and is not reported.
INSTANTIATE_TEST_SUITE_P(Levels, LogLevelTest,
    ::testing::Values(LevelCase { "Unset", nullptr, EVERY_LINE }, LevelCase { "Empty", "", EVERY_LINE },
        LevelCase { "Verbose", "verbose", EVERY_LINE }, LevelCase { "Debug", "debug", EVERY_LINE },
        LevelCase { "Info", "info", std::string(ERROR_LINE) + INFO_LINE }, LevelCase { "Error", "error", ERROR_LINE },
        LevelCase { "Warn", "warn", ERROR_LINE }, LevelCase { "Warning", "Warning", ERROR_LINE },
        LevelCase { "None", "none", "" }, LevelCase { "UpperCase", "ERROR", ERROR_LINE },
        LevelCase { "Unknown", "loud",
            std::string(SETTINGS_SIGNATURE) + "VIDEOBACKEND_LOG_LEVEL 'loud' " + UNKNOWN_LEVEL + EVERY_LINE },
        LevelCase { "Negative", "-1",
            std::string(SETTINGS_SIGNATURE) + "VIDEOBACKEND_LOG_LEVEL '-1' " + UNKNOWN_LEVEL + EVERY_LINE },
        LevelCase { "NumberWithText", "4x",
            std::string(SETTINGS_SIGNATURE) + "VIDEOBACKEND_LOG_LEVEL '4x' " + UNKNOWN_LEVEL + EVERY_LINE },
        // GST_DEBUG's numbers.
        LevelCase { "Number0", "0", "" }, LevelCase { "Number1", "1", ERROR_LINE },
        LevelCase { "Number3", "3", ERROR_LINE }, LevelCase { "Number4", "4", std::string(ERROR_LINE) + INFO_LINE },
        LevelCase { "Number5", "5", EVERY_LINE }, LevelCase { "Number9", "9", EVERY_LINE },
        LevelCase { "HugeNumber", "99999999999999999999999", EVERY_LINE }),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST_F(LogSettingsTest, FileGetsTheLinesAppendedAndStandardErrorNone)
{
    const std::string& path = TemporaryPath();
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Apply opens the file. Its survival shows that the log appends and does not truncate.
    std::ofstream(path) << "earlier\n";
    StderrCapture capture;
    LogSettings::Apply("info", path.c_str());
    WriteOneOfEach();
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ(std::string("earlier\n") + ERROR_LINE + INFO_LINE, ReadFile(path));
}

TEST_F(LogSettingsTest, UnknownLevelIsReportedInTheFile)
{
    const std::string& path = TemporaryPath();
    StderrCapture capture;
    // Apply must have the file in place before it reports the level, or the report would go to
    // standard error.
    LogSettings::Apply("loud", path.c_str());
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ(std::string(SETTINGS_SIGNATURE) + "VIDEOBACKEND_LOG_LEVEL 'loud' " + UNKNOWN_LEVEL, ReadFile(path));
}

TEST_F(LogSettingsTest, FileThatCannotBeOpenedLeavesOneLineAndStandardError)
{
    StderrCapture capture;
    // Only the file is refused: the level "error" still holds, so the info line below is missing
    // from the expected text.
    LogSettings::Apply("error", "/nonexistent-folder/videobackend.log");
    Log::Error("void f()", ": e %d", 1);
    Log::Info("void f()", ": i %d", 2);
    EXPECT_EQ(std::string(SETTINGS_SIGNATURE)
            + "cannot open VIDEOBACKEND_LOG_FILE '/nonexistent-folder/videobackend.log': No such file or "
              "directory; writing to standard error\n"
            + ERROR_LINE,
        capture.Text());
}

// A FIFO that no process reads would block the open, and with it the
// browser's start-up, for ever: it is refused at once.
TEST_F(LogSettingsTest, FifoWithoutReaderIsRefusedWithoutBlocking)
{
    const std::string& path = TemporaryPath();
    // mkfifo fails on a name that exists, so the plain file from mkstemp goes first.
    std::remove(path.c_str());
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    StderrCapture capture;
    LogSettings::Apply("error", path.c_str());
    Log::Error("void f()", ": e %d", 1);
    EXPECT_EQ(std::string(SETTINGS_SIGNATURE) + "cannot open VIDEOBACKEND_LOG_FILE '" + path
            + "': it is a FIFO that no process reads; writing to standard error\n" + ERROR_LINE,
        capture.Text());
}

// With a reader the FIFO is the log; its descriptor blocks again (a line
// is never cut short by a full pipe), appends, and is not inherited.
TEST_F(LogSettingsTest, FileIsOpenedAppendOnlyCloseOnExecAndBlocking)
{
    const std::string& path = TemporaryPath();
    std::remove(path.c_str());
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    // O_NONBLOCK lets the read end open with no writer there yet. It has to be open before Apply,
    // which refuses a FIFO without a reader.
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    LogSettings::Apply(nullptr, path.c_str());
    const int fd = fileno(LogSettings::Stream());
    // After a refusal Stream would be standard error, and the checks below would look at the wrong
    // descriptor.
    ASSERT_NE(STDERR_FILENO, fd);
    const int flags = fcntl(fd, F_GETFL);
    // O_NONBLOCK is in the mask but not in the expected value, which checks that it is off.
    EXPECT_EQ(O_WRONLY | O_APPEND, flags & (O_ACCMODE | O_APPEND | O_NONBLOCK));
    EXPECT_EQ(FD_CLOEXEC, fcntl(fd, F_GETFD) & FD_CLOEXEC);
    Log::Error("void f()", ": e %d", 1);
    char text[64] = {};
    // The reader does not wait: a line still held in the stream's buffer would make this read
    // return -1. Reading one byte less than the array keeps a terminator for the comparison below.
    EXPECT_EQ(static_cast<ssize_t>(strlen(ERROR_LINE)), read(reader, text, sizeof(text) - 1));
    EXPECT_STREQ(ERROR_LINE, text);
    // The log leaves the FIFO before the reader closes, since writing to a FIFO without a reader
    // raises SIGPIPE.
    LogSettings::Apply(nullptr, nullptr);
    close(reader);
}

// A file that takes no bytes: one line says so on standard error, which
// then gets the line that failed and every later one, whole (a long line
// written in pieces too).
TEST_F(LogSettingsTest, FailingWriteSaysSoOnceThenStandardErrorHasTheLines)
{
    StderrCapture capture;
    // /dev/full opens normally and fails each write with ENOSPC, so the failure shows at the first
    // line and not in Apply.
    LogSettings::Apply(nullptr, "/dev/full");
    Log::Error("void f()", ": e %d", 1);
    Log::Info("void f()", ": i %d", 2);
    const std::string longArgument(1500, 'x');
    Log::Info("void f()", ": %s", longArgument.c_str());
    EXPECT_EQ("[ERROR] static void LogSettings::FileFailed(FILE*, int): cannot write to VIDEOBACKEND_LOG_FILE "
              "'/dev/full': No space left on device; writing to standard error\n"
            + std::string(ERROR_LINE) + INFO_LINE + "[INFO] void f(): " + longArgument + "\n",
        capture.Text());
    EXPECT_EQ(stderr, LogSettings::Stream());
}

// Every line, bare ones included, starts with the seconds since the
// settings were read, to the microsecond, and the thread's short name.
TEST_F(LogSettingsTest, MonotonicTimeAndThreadNameStandInFrontOfEveryLine)
{
    VirtualTime time;
    LogSettings::ApplyTime("monotonic");
    // 12345 milliseconds here and 678 microseconds of sleep below make 12.345678 seconds. The
    // clock then stands still, so all five lines carry the same time.
    time.Advance(12345);
    SystemTime::Sleep(678);
    StderrCapture capture;
    WriteOneOfEach();
    const std::string at = "12.345678 browser ";
    EXPECT_EQ(at + ERROR_LINE + at + INFO_LINE + at + DEBUG_LINE + at + VERBOSE_LINE + at + BARE_LINE, capture.Text());
}

TEST_F(LogSettingsTest, ThreadNameHoldsForItsScopeOnItsThread)
{
    VirtualTime time;
    LogSettings::ApplyTime("monotonic");
    StderrCapture capture;
    std::thread([] {
        const LogThreadName dispatch("dispatch");
        Log::Info("void f()", ": i %d", 2);
        {
            const LogThreadName player("player");
            Log::Info("void f()", ": i %d", 2);
        }
        // The inner name ended with its block, so this line is under "dispatch" again. The join
        // fixes the order of the lines before the main thread, which set no name, writes as
        // "browser".
        Log::Info("void f()", ": i %d", 2);
    }).join();
    Log::Info("void f()", ": i %d", 2);
    const std::string line = std::string(" ") + INFO_LINE;
    EXPECT_EQ("0.000000 dispatch" + line + "0.000000 player" + line + "0.000000 dispatch" + line + "0.000000 browser"
            + line,
        capture.Text());
}

// The instant that FixedRealTime reports; the test sets it before each case.
struct timespec g_RealTime;

int FixedRealTime(clockid_t clock, struct timespec* now)
{
    *now = g_RealTime;
    // Any other clock reads 50 seconds, so a line stamped from the wrong clock cannot match its
    // case.
    if (clock != CLOCK_REALTIME) {
        now->tv_sec = 50;
    }
    return 0;
}

TEST_F(LogSettingsTest, RealTimeIsUtcToTheMicrosecond)
{
    // Nanoseconds are cut, not rounded: 999999999 gives .999999 and stays on 29 February. The rows
    // step over the leap day of 2000, land on that of 2028, and reach the last day of 2100, which
    // is no leap year.
    const struct {
        long long seconds;
        long nanoseconds;
        const char* expected;
    } CASES[] = {
        { 1798817163, 123456789, "2027-01-01T15:26:03.123456Z" },
        { 0, 0, "1970-01-01T00:00:00.000000Z" },
        { 951868799, 999999999, "2000-02-29T23:59:59.999999Z" },
        { 951868800, 1000, "2000-03-01T00:00:00.000001Z" },
        { 1835395200, 0, "2028-02-29T00:00:00.000000Z" },
        { 4133980799, 500000000, "2100-12-31T23:59:59.500000Z" },
    };
    SystemTime::Replace(::usleep, FixedRealTime);
    LogSettings::ApplyTime("realtime");
    for (const auto& timeCase : CASES) {
        // A clock with a 32-bit time_t (32-bit ARM and MIPS) ends in 2038.
        if (static_cast<long long>(static_cast<time_t>(timeCase.seconds)) != timeCase.seconds) {
            // With a 32-bit time_t, 4133980799 would wrap to -160986497 and fail the round trip,
            // so that row is skipped.
            continue;
        }
        g_RealTime.tv_sec = static_cast<time_t>(timeCase.seconds);
        g_RealTime.tv_nsec = timeCase.nanoseconds;
        StderrCapture capture;
        Log::Bare("arg = %s val = %s\n", "url", "sim://clip");
        Log::Error("void f()", ": e %d", 1);
        const std::string at = std::string(timeCase.expected) + " browser ";
        EXPECT_EQ(at + BARE_LINE + at + ERROR_LINE, capture.Text());
    }
    // TearDown resets the log but not the clock. The loop checks with EXPECT, so a failed case
    // still gets here.
    SystemTime::Restore();
}

// A line too long for the line buffer is written in pieces, after its time.
TEST_F(LogSettingsTest, LongLineKeepsItsTime)
{
    VirtualTime time;
    LogSettings::ApplyTime("monotonic");
    const std::string longArgument(1500, 'x');
    StderrCapture capture;
    Log::Info("void f()", ": %s", longArgument.c_str());
    EXPECT_EQ("0.000000 browser [INFO] void f(): " + longArgument + "\n", capture.Text());
}

TEST_F(LogSettingsTest, UnknownTimeIsReportedAndLinesStayAsTheyWere)
{
    StderrCapture capture;
    LogSettings::ApplyTime("uptime");
    Log::Error("void f()", ": e %d", 1);
    EXPECT_EQ(std::string("[ERROR] static void LogSettings::ApplyTime(const char*): VIDEOBACKEND_LOG_TIME 'uptime' is "
                          "neither monotonic nor realtime; writing lines without time\n")
            + ERROR_LINE,
        capture.Text());
}

// A filtered line must not even read its arguments: a string on a page
// that cannot be read would crash any formatting of it.
TEST_F(LogSettingsTest, FilteredLineReadsNoArgument)
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Any read of a PROT_NONE page raises SIGSEGV, so a filter that came after the formatting
    // would end the test program.
    void* page = mmap(nullptr, static_cast<size_t>(pageSize), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, page);
    const char* unreadable = static_cast<const char*>(page);
    LogSettings::Apply("error", nullptr);
    StderrCapture capture;
    Log::Info("void f()", ": %s", unreadable);
    Log::Debug("void f()", ": %s", unreadable);
    Log::Verbose("void f()", ": %s", unreadable);
    Log::Bare("%s", unreadable);
    EXPECT_EQ("", capture.Text());
    munmap(page, static_cast<size_t>(pageSize));
}

// The variables count at the first reading only; later changes to the
// environment change nothing.
TEST_F(LogSettingsTest, EnvironmentIsReadOnce)
{
    setenv("VIDEOBACKEND_LOG_LEVEL", "error", 1);
    // This must be the first reading in the process. TearDown does not undo it, so an earlier call
    // elsewhere would make the "error" set above count for nothing.
    LogSettings::ReadEnvironment();
    setenv("VIDEOBACKEND_LOG_LEVEL", "verbose", 1);
    LogSettings::ReadEnvironment();
    unsetenv("VIDEOBACKEND_LOG_LEVEL");
    StderrCapture capture;
    WriteOneOfEach();
    EXPECT_EQ(ERROR_LINE, capture.Text());
}

} // namespace
