// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StderrCapture.h"
#include "VirtualTime.h"
#include "support/CallCounter.h"
#include "support/SystemTime.h"

namespace {

// Runs a call counter on virtual time and checks which calls write a rate line to standard error,
// and with what text. A scenario is a list of call times with the line expected from each; one
// counter lives through the whole list, so its totals and its last line carry over from call to
// call. Two further tests take the counter alone: one call followed by a long silence, and the
// clock it reads.
const long long START_MS = 500000;
const long long INTERVAL_MS = 10000;
// More milliseconds than 32 bits hold.
const long long THIRTY_DAYS_MS = 30LL * 24 * 3600 * 1000;

// One counted call: when it is made, after the first call, and the line
// that it alone writes ("" for none).
struct CountedCall {
    long long atMs;
    std::string line;
};

struct Scenario {
    const char* name;
    std::vector<CountedCall> calls;
};

void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

// Call n, counted from 0, comes at n * 400 ms. 25 calls therefore end at 9600 ms, short of the
// interval, while the 26th falls on 10000 ms exactly.
std::vector<CountedCall> EveryFourHundredMs(int count)
{
    std::vector<CountedCall> calls;
    for (int call = 0; call < count; ++call) {
        calls.push_back({ call * 400LL, "" });
    }
    return calls;
}

std::vector<CountedCall> FirstLineAtTheTwentySixthCall()
{
    std::vector<CountedCall> calls = EveryFourHundredMs(26);
    calls.back().line = "[CC] GetPosition: 10 sec, 26 calls, 2 calls per sec\n";
    return calls;
}

// The first line comes late, at 10300 ms; the next is due 10000 ms after
// that line, not after the first call's interval, and counts from the start.
std::vector<CountedCall> NextLineTenSecondsAfterTheLast()
{
    return {
        { 0, "" },
        { 9999, "" },
        { 10300, "[CC] GetPosition: 10 sec, 3 calls, 0 calls per sec\n" },
        { 15000, "" },
        { 20299, "" },
        { 20300, "[CC] GetPosition: 20 sec, 6 calls, 0 calls per sec\n" },
        { 25000, "" },
        { 35000, "[CC] GetPosition: 35 sec, 8 calls, 0 calls per sec\n" },
    };
}

std::vector<CountedCall> TotalsAfterTheSecondLine()
{
    // Calls 27 to 51 follow, the last at 50 * 400 = 20000 ms, one full interval after the first
    // line. Its figures cover the whole run: 51 calls in 20 sec give 2 by whole division.
    std::vector<CountedCall> calls = FirstLineAtTheTwentySixthCall();
    for (int call = 26; call < 51; ++call) {
        calls.push_back({ call * 400LL, "" });
    }
    calls.back().line = "[CC] GetPosition: 20 sec, 51 calls, 2 calls per sec\n";
    return calls;
}

class CallCounterTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(CallCounterTest, WritesEachLineWithTheCallThatIsDue)
{
    VirtualTime time(START_MS);
    CallCounter counter("GetPosition", INTERVAL_MS);
    for (const CountedCall& call : GetParam().calls) {
        // Scenario times are offsets from the first call, Advance takes a step: going from 9999 to
        // 10300 it is 301 ms. Offsets must therefore not decrease.
        time.Advance(START_MS + call.atMs - time.NowMs());
        // A fresh capture for each call ties a line to the very call that wrote it.
        StderrCapture capture;
        counter.log();
        EXPECT_EQ(call.line, capture.Text()) << "call at +" << call.atMs << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CallCounterTest,
    ::testing::Values(Scenario { "FirstCallAndCallsWithinTheIntervalWriteNothing", EveryFourHundredMs(25) },
        Scenario { "FirstLineAtTheTwentySixthCall", FirstLineAtTheTwentySixthCall() },
        Scenario { "NextLineTenSecondsAfterTheLast", NextLineTenSecondsAfterTheLast() },
        Scenario { "TotalsAfterTheSecondLine", TotalsAfterTheSecondLine() }),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST(CallCounterAloneTest, SingleCallNeverWrites)
{
    VirtualTime time(START_MS);
    StderrCapture capture;
    {
        // The inner scope destroys the counter before the capture is read, so a line written on
        // destruction would fail the test too.
        CallCounter counter("GetDuration", INTERVAL_MS);
        counter.log();
        time.Advance(10 * INTERVAL_MS);
    }
    EXPECT_EQ("", capture.Text());
}

TEST(CallCounterAloneTest, TimeIsTheMonotonicClockInWholeMilliseconds)
{
    VirtualTime time(START_MS);
    EXPECT_EQ(START_MS, CallCounter::time());
    // Sleep counts in microseconds here: 999 leave the millisecond unchanged, so the time is cut
    // off, not rounded, and one more completes it.
    SystemTime::Sleep(999);
    EXPECT_EQ(START_MS, CallCounter::time());
    SystemTime::Sleep(1);
    EXPECT_EQ(START_MS + 1, CallCounter::time());
    time.Advance(THIRTY_DAYS_MS);
    EXPECT_EQ(START_MS + 1 + THIRTY_DAYS_MS, CallCounter::time());
}

} // namespace
