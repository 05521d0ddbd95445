// SPDX-License-Identifier: MIT
// Which of the plug-in's standard-error lines still reach the user when
// its diagnostic lines go to a log file or nowhere: sanitizer reports.
#include "DiagnosticFilter.h"
#include "PluginNotices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs lines through DiagnosticFilter::PassesOn one at a time, each with its newline put back, and
// keeps the ones let through. A single flag, false at first, goes along to the calls of one run,
// so a line such as "READ of size 4" can be judged by the report header before it. The tests
// compare the kept lines with a full list, so order counts as well as content.
std::vector<std::string> Passed(const std::vector<std::string>& lines)
{
    std::vector<std::string> passed;
    bool inReport = false;
    for (const std::string& line : lines) {
        if (DiagnosticFilter::PassesOn(line + "\n", inReport))
            passed.push_back(line);
    }
    return passed;
}

TEST(DiagnosticFilter, PassesAnAddressSanitizerReportUpToItsSummary)
{
    // The row of equals signs comes before the header and is dropped. The summary still passes,
    // but the [VERBOSE] line after it does not.
    EXPECT_EQ((std::vector<std::string> { "==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x1",
                  "READ of size 4 at 0x1 thread T3", "    #0 0x7f in PluginInstance::Play() PluginInstance.cpp:120",
                  "SUMMARY: AddressSanitizer: heap-use-after-free PluginInstance.cpp:120" }),
        Passed({ "[INFO] virtual bool PlaybackController::Play(): 'sim://a'",
            "=================================================================",
            "==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x1", "READ of size 4 at 0x1 thread T3",
            "    #0 0x7f in PluginInstance::Play() PluginInstance.cpp:120",
            "SUMMARY: AddressSanitizer: heap-use-after-free PluginInstance.cpp:120",
            "[VERBOSE] int PluginInstance::Play(): " }));
}

TEST(DiagnosticFilter, PassesThreadAndUndefinedBehaviourReports)
{
    // A runtime error line passes by itself, and the [DEBUG] line right after it is dropped
    // although no summary stands between them.
    EXPECT_EQ(
        (std::vector<std::string> { "WARNING: ThreadSanitizer: data race (pid=7)", "  Write of size 8",
            "SUMMARY: ThreadSanitizer: data race Mutex.cpp:40",
            "stb/VornStbApi.cpp:88:12: runtime error: signed integer overflow",
            "==9==WARNING: LeakSanitizer: detected memory leaks", "SUMMARY: AddressSanitizer: 64 byte(s) leaked" }),
        Passed({ "WARNING: ThreadSanitizer: data race (pid=7)", "  Write of size 8",
            "SUMMARY: ThreadSanitizer: data race Mutex.cpp:40", "[CC] GetPosition: 10 sec, 26 calls",
            "stb/VornStbApi.cpp:88:12: runtime error: signed integer overflow", "[DEBUG] x",
            "==9==WARNING: LeakSanitizer: detected memory leaks", "SUMMARY: AddressSanitizer: 64 byte(s) leaked",
            "[ERROR] y" }));
}

TEST(DiagnosticFilter, DropsThePlugInsOwnLines)
{
    // Only the first line has a bracketed tag. The last one says ERROR but names no sanitizer,
    // which is not enough to pass.
    EXPECT_TRUE(Passed({ "[ERROR] PluginInstance* g_get_plugin_instance(OVB_t*): plugin_instance = NULL",
                           "*********************", "arg = url val = sim://a", "ERROR: not a report" })
                    .empty());
}

TEST(DiagnosticFilter, KnowsThePlugInsErrorLinesTimedOrNot)
{
    const struct {
        const char* line;
        bool error;
    } CASES[] = {
        { "[ERROR] PluginInstance* g_get_plugin_instance(OVB_t*): plugin_instance = NULL\n", true },
        { "12.345678 dispatch [ERROR] void f(): x\n", true },
        { "2027-01-01T15:26:03.123456Z player [ERROR] void f(): x\n", true },
        { "[INFO] void f(): [ERROR] in a message\n", false },
        { "12.345678 browser [INFO] void f(): x\n", false },
        { "==4242==ERROR: AddressSanitizer: heap-use-after-free\n", false },
        { "[vornsim] play('[ERROR] x'): URL refused\n", false },
    };
    for (const auto& lineCase : CASES)
        EXPECT_EQ(lineCase.error, DiagnosticFilter::IsErrorLine(lineCase.line)) << lineCase.line;
}

// The filter's child sends the [ERROR] lines back; ErrorLines has every
// one written before it was called, in order, and only those.
TEST(DiagnosticFilter, GivesBackTheErrorLinesWrittenSoFar)
{
    DiagnosticFilter filter;
    std::string error;
    ASSERT_TRUE(filter.Start(DiagnosticFilter::Route::Dropped, "", dup(STDERR_FILENO), error)) << error;
    ASSERT_TRUE(filter.Running());
    std::fputs("[INFO] void f(): kept out\n[ERROR] void f(): first\n", stderr);
    std::fputs("1.000000 dispatch [ERROR] void g(): second\n", stderr);
    std::vector<DiagnosticLine> lines = filter.ErrorLines();
    std::fputs("[ERROR] void f(): third\n", stderr);
    std::vector<DiagnosticLine> later = filter.ErrorLines();
    filter.Finish();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("[ERROR] void f(): first", lines[0].text);
    EXPECT_EQ("1.000000 dispatch [ERROR] void g(): second", lines[1].text);
    ASSERT_EQ(3u, later.size());
    EXPECT_EQ("[ERROR] void f(): third", later[2].text);
    EXPECT_LE(later[0].at, later[2].at);
}

// A process started while the filter runs keeps a copy of standard error,
// the filter's pipe, as a sanitizer's symbolizer does for as long as the
// process that started it lives; Finish must not wait for that copy to
// close. Should it wait, the holder is ended after a bound, and the test
// fails.
TEST(DiagnosticFilter, FinishesWhileAnotherProcessStillHoldsThePipe)
{
    // A name of its own: the suites of several architectures run at once.
    char path[] = "/tmp/vbhost-filter-holder-XXXXXX";
    int created = mkstemp(path);
    ASSERT_GE(created, 0);
    close(created);
    DiagnosticFilter filter;
    std::string error;
    ASSERT_TRUE(filter.Start(DiagnosticFilter::Route::Logged, path, dup(STDERR_FILENO), error)) << error;
    std::fflush(stderr);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        pause();
        _exit(0);
    }
    std::fputs("[INFO] void f(): before the end\n", stderr);
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool holderEnded = false;
    std::thread bound([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
            holderEnded = true;
            kill(holder, SIGKILL);
        }
    });
    filter.Finish();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_all();
    bound.join();
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_FALSE(holderEnded) << "Finish waited until the process holding the pipe was ended";
    std::ifstream log(path);
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    unlink(path);
    EXPECT_EQ("[INFO] void f(): before the end\n", text);
}

// One pipe back serves the timeline and the player's errors: the [ERROR]
// lines for the one, the player's error lines for the other, while the log
// gets every line the plug-in wrote and none of the marks that Sync sent.
TEST(DiagnosticFilter, OnePipeBackServesErrorLinesAndPlayerErrorsAndKeepsMarksOutOfTheLog)
{
    const std::string callback = "void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
                                 "vornstbapi_playbackState, vornstbapi_playbackEvent)";
    const std::string written = "[INFO] void f(): kept out\n[ERROR] " + callback
        + ": player reported 'error media open failed' for 'sim://a'\n[VERBOSE] " + callback
        + ": 'initializing' 'deinitializing' 'error media open failed'\n[ERROR] void g(): other\n";
    char path[] = "/tmp/vbhost-filter-XXXXXX";
    int created = mkstemp(path);
    ASSERT_GE(created, 0);
    close(created);
    int errors = dup(STDERR_FILENO);
    DiagnosticFilter filter;
    std::string error;
    ASSERT_TRUE(filter.Start(DiagnosticFilter::Route::Logged, path, errors, error)) << error;
    PluginNotices notices(filter);
    std::fputs(written.c_str(), stderr);
    notices.Sync(10.0);
    std::vector<PlayerError> reported = notices.Take();
    std::vector<DiagnosticLine> lines = filter.ErrorLines();
    EXPECT_TRUE(notices.Take().empty());
    filter.Finish();
    close(errors);
    std::ifstream log(path);
    std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    unlink(path);

    ASSERT_EQ(1u, reported.size());
    EXPECT_EQ("error media open failed", reported[0].event);
    EXPECT_EQ("sim://a", reported[0].url);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("[ERROR] void g(): other", lines[1].text);
    EXPECT_EQ(written, logged);
}

} // namespace
