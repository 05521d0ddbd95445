// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "StderrCapture.h"
#include "support/Log.h"
#include "support/LogSettings.h"

namespace {

// Sets the log's level and destination through LogSettings, writes one line of each kind and
// compares the bytes that reach standard error or a file. The settings outlive the call that makes
// them and govern the Log calls that follow, so the fixture puts the defaults back after each
// test. Tests that expect a complaint about a setting on standard error start their capture before
// Apply, because Apply itself writes it.
const char* const ERROR_LINE = "[ERROR] void f(): e 1\n";
const char* const INFO_LINE = "[INFO] void f(): i 2\n";
const char* const DEBUG_LINE = "[DEBUG] void f(): d 3\n";
const char* const VERBOSE_LINE = "[VERBOSE] void f(): 0.500000\n";
const char* const BARE_LINE = "arg = url val = sim://clip\n";
const char* const SETTINGS_SIGNATURE = "[ERROR] static void LogSettings::Apply(const char*, const char*): ";

// One line of each kind, with arguments, as the plug-in writes them.
void WriteOneOfEach()
{
    // The order matters: EVERY_LINE joins the expected lines in this same sequence.
    Log::Error("void f()", ": e %d", 1);
    Log::Info("void f()", ": i %d", 2);
    Log::Debug("void f()", ": d %d", 3);
    Log::Verbose("void f()", ": %f", 0.5);
    Log::Bare("arg = %s val = %s\n", "url", "sim://clip");
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a text
// mismatch.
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
    void TearDown() override
    {
        // Resetting comes before the removal, so that lines of later tests go to standard error
        // and not to the deleted file.
        LogSettings::Apply(nullptr, nullptr);
        if (!m_Path.empty()) {
            std::remove(m_Path.c_str());
        }
    }

    // mkstemp fills in the X's in place, hence the writable array, and creates the file; closing
    // the descriptor leaves it there, empty. Only the last path is kept for TearDown to remove, so
    // call it once per test.
    const std::string& TemporaryPath()
    {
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

void PrintTo(const LevelCase& levelCase, std::ostream* out)
{
    *out << levelCase.name;
}

// LogSettingsTest is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class LogLevelTest : public LogSettingsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LogLevelTest, WritesTheLinesOfTheLevelByteForByte)
{
    StderrCapture capture;
    LogSettings::Apply(GetParam().level, nullptr);
    WriteOneOfEach();
    EXPECT_EQ(GetParam().expected, capture.Text());
}

const std::string EVERY_LINE = std::string(ERROR_LINE) + INFO_LINE + DEBUG_LINE + VERBOSE_LINE + BARE_LINE;

// A null or empty level counts as verbose, and case is ignored. Level info drops the bare line
// along with debug and verbose. An unknown level puts its complaint first, then lets every line
// through.
INSTANTIATE_TEST_SUITE_P(Levels, LogLevelTest,
    ::testing::Values(LevelCase { "Unset", nullptr, EVERY_LINE }, LevelCase { "Empty", "", EVERY_LINE },
        LevelCase { "Verbose", "verbose", EVERY_LINE },
        LevelCase { "Info", "info", std::string(ERROR_LINE) + INFO_LINE }, LevelCase { "Error", "error", ERROR_LINE },
        LevelCase { "UpperCase", "ERROR", ERROR_LINE },
        LevelCase { "Unknown", "warning",
            std::string(SETTINGS_SIGNATURE)
                + "VIDEOBACKEND_LOG_LEVEL 'warning' is none of error, info, verbose; writing every line\n"
                + EVERY_LINE }),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST_F(LogSettingsTest, FileGetsTheLinesAppendedAndStandardErrorNone)
{
    const std::string& path = TemporaryPath();
    // The temporary stream closes at the end of the statement, so the text is on disk before Apply
    // opens the file. It would be gone if the log truncated instead of appending.
    std::ofstream(path) << "earlier\n";
    StderrCapture capture;
    LogSettings::Apply("info", path.c_str());
    WriteOneOfEach();
    EXPECT_EQ("", capture.Text());
    // The file is read while the log still uses it, so each line must have been handed to the
    // system by the time its Log call returns.
    EXPECT_EQ(std::string("earlier\n") + ERROR_LINE + INFO_LINE, ReadFile(path));
}

TEST_F(LogSettingsTest, UnknownLevelIsReportedInTheFile)
{
    const std::string& path = TemporaryPath();
    StderrCapture capture;
    // The complaint about the level belongs in the file, so the destination has to be in force
    // before the level is reported.
    LogSettings::Apply("loud", path.c_str());
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ(std::string(SETTINGS_SIGNATURE)
            + "VIDEOBACKEND_LOG_LEVEL 'loud' is none of error, info, verbose; writing every line\n",
        ReadFile(path));
}

TEST_F(LogSettingsTest, FileThatCannotBeOpenedLeavesOneLineAndStandardError)
{
    StderrCapture capture;
    // The level still holds when the file fails: the info line below is dropped, the error line is
    // written.
    LogSettings::Apply("error", "/nonexistent-folder/videobackend.log");
    Log::Error("void f()", ": e %d", 1);
    Log::Info("void f()", ": i %d", 2);
    EXPECT_EQ(std::string(SETTINGS_SIGNATURE)
            + "cannot open VIDEOBACKEND_LOG_FILE '/nonexistent-folder/videobackend.log': No such file or "
              "directory; writing to standard error\n"
            + ERROR_LINE,
        capture.Text());
}

// A filtered line must not even read its arguments: a string on a page
// that cannot be read would crash any formatting of it.
TEST_F(LogSettingsTest, FilteredLineReadsNoArgument)
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    // PROT_NONE forbids reading, so touching a single byte of the string ends the test with a
    // fault.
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
    // Has to be the first reading in the process; after an earlier one, the level set above would
    // have no effect.
    LogSettings::ReadEnvironment();
    setenv("VIDEOBACKEND_LOG_LEVEL", "verbose", 1);
    LogSettings::ReadEnvironment();
    unsetenv("VIDEOBACKEND_LOG_LEVEL");
    StderrCapture capture;
    WriteOneOfEach();
    EXPECT_EQ(ERROR_LINE, capture.Text());
}

} // namespace
