// SPDX-License-Identifier: MIT
// Which of the plug-in's standard-error lines still reach the user when
// its diagnostic lines go to a log file or nowhere: sanitizer reports.
#include "DiagnosticFilter.h"

#include <gtest/gtest.h>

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

} // namespace
