// SPDX-License-Identifier: MIT
// The simulator's trace levels in the plug-in's words, and what each level
// lets through.
#include "SimTrace.h"
#include "StderrCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Checks how a trace level is read from text or from an environment variable, and which lines each
// level then writes to stderr. The tables pair an input with its exact result, and StderrCapture
// collects the output for comparison as a whole.
struct WordCase {
    const char* text;
    bool known;
    int level;
};

TEST(TraceLevel, TakesTheWordsOfTheLogLevelAndTheOldNumbers)
{
    const WordCase CASES[] = {
        { "none", true, TraceLevel::NONE },
        { "error", true, TraceLevel::ERRORS },
        { "WARN", true, TraceLevel::ERRORS },
        { "warning", true, TraceLevel::ERRORS },
        { "info", true, SimTrace::CALLS },
        { "Debug", true, SimTrace::EVERYTHING },
        { "verbose", true, SimTrace::EVERYTHING },
        { "0", true, 0 },
        { "1", true, SimTrace::CALLS },
        { "2", true, SimTrace::EVERYTHING },
        { "3", false, 0 },
        { "-1", false, 0 },
        { "loud", false, 0 },
        { "", false, 0 },
    };
    for (const WordCase& wordCase : CASES) {
        // 42 shows whether Parse wrote to its output: "info" must replace it with CALLS, while
        // "loud" must return false and leave 42 in place.
        int level = 42;
        EXPECT_EQ(wordCase.known, TraceLevel::Parse(wordCase.text, level)) << wordCase.text;
        EXPECT_EQ(wordCase.known ? wordCase.level : 42, level) << wordCase.text;
    }
}

TEST(TraceLevel, UnknownValueIsSaidOnceAndTheFallbackTaken)
{
    setenv("VORNSIM_TRACE_TEST", "loud", 1);
    StderrCapture capture;
    EXPECT_EQ(0, TraceLevel::FromEnvironment("VORNSIM_TRACE_TEST", "[vornsim]", 0));
    // Comparing the whole captured text also fails if the message is written twice.
    EXPECT_EQ("[vornsim] VORNSIM_TRACE_TEST='loud' ignored: expected none, error, info, debug, verbose or 0 to 2\n",
        capture.Text());
    // The same variable is read three times with different results, so FromEnvironment must look
    // at the environment on each call and not keep its first answer. An unset variable gives the
    // fallback, like an unknown word.
    setenv("VORNSIM_TRACE_TEST", "info", 1);
    EXPECT_EQ(SimTrace::CALLS, TraceLevel::FromEnvironment("VORNSIM_TRACE_TEST", "[vornsim]", 0));
    unsetenv("VORNSIM_TRACE_TEST");
    EXPECT_EQ(0, TraceLevel::FromEnvironment("VORNSIM_TRACE_TEST", "[vornsim]", 0));
}

// error keeps the line that says why a URL fails; none drops even that.
TEST(SimTrace, EachLevelLetsThroughItsLines)
{
    const std::string REFUSAL = "[vornsim] play('sim://x'): URL refused, why; the playback fails to open\n";
    const std::string CALL = "[vornsim] setVolume(50) = 0\n";
    struct {
        int level;
        std::string expected;
    } const CASES[] = {
        { TraceLevel::NONE, "" },
        { TraceLevel::ERRORS, REFUSAL },
        { SimTrace::CALLS, REFUSAL + CALL },
    };
    for (const auto& levelCase : CASES) {
        // A new capture for each case keeps one level's lines out of the next comparison.
        StderrCapture capture;
        SimTrace::Refusal(levelCase.level, "sim://x", "why");
        // The second argument is the level this line needs, then come the call's name, its result
        // 0 and its argument 50, which print as "setVolume(50) = 0". At ERRORS only the refusal
        // appears; at CALLS both do, in the order written.
        SimTrace::Call(levelCase.level, SimTrace::CALLS, "setVolume", 0, 50);
        EXPECT_EQ(levelCase.expected, capture.Text()) << levelCase.level;
    }
}

} // namespace
