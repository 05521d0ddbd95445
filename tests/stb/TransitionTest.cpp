// SPDX-License-Identifier: MIT
#include "AdapterTest.h"

#include "stb/VornFsmStateWaiter.h"
#include "stb/VornResultCodes.h"
#include "stb/VornStateMasks.h"

namespace {

// One pause between state reads, 100 ms in microseconds. The tests compare both the count of
// sleeps of this length and the count of all sleeps, so a pause of any other length fails them.
const useconds_t POLL_US = 100000;
// A wait of 3 s that sees no awaited state: the check's read, then 30 polls.
const int TIMED_OUT_READS = 31;
// 3000 ms / 100 ms. The last poll is also followed by a sleep, so a timeout has one sleep fewer
// than reads, while a wait that ends on a state has two fewer.
const int TIMED_OUT_SLEEPS = 30;

// Pairs a call on the adapter with the log line it must leave in the fake player. The log is
// compared as whole strings, so an argument changed in run must be changed in call too.
struct Transition {
    const char* name;
    // The library call it makes, as the fake logs it.
    std::string call;
    // A plain function pointer is enough because the lambdas below capture nothing.
    int (*run)(VornStbApi&);
};

// These constants hold a std::string and are copied into the case table, so they must stay above
// it: within one file, such objects are initialized in the order they are written.
const Transition PLAY { "Play", "vornstbapi_play(\"http://box/clip.mp4\")",
    [](VornStbApi& a) { return a.Play("http://box/clip.mp4"); } };
const Transition PAUSE { "Pause", "vornstbapi_pause()", [](VornStbApi& a) { return a.Pause(); } };
const Transition RESUME { "Resume", "vornstbapi_resume()", [](VornStbApi& a) { return a.Resume(); } };
const Transition STOP { "Stop", "vornstbapi_stop()", [](VornStbApi& a) { return a.Stop(); } };

struct TransitionCase {
    const char* name;
    Transition transition;
    // What successive state reads report, the check's first; the last stays.
    std::vector<int> states;
    // What the library function returns: 0 means accepted. From the table, 1001 and 2 come back as
    // their own STB_LIB_ERROR codes, while 7 comes back as STB_FAILED.
    int libraryRc;
    int result;
    // False when the check refuses the transition, but also when the player is already in the
    // target state. That second case still returns STB_OK, as in PauseWhilePausedIsAlreadyThere.
    bool called;
    // Includes the check's read. PlayWaitsPastStoppedAndPaused reads STOPPED for the check, then
    // polls STOPPED, PAUSED and PLAYING: 4 reads, with sleeps only after the two polls that
    // decided nothing.
    int reads;
    int sleeps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; otherwise a failure prints the case as raw bytes.
void PrintTo(const TransitionCase& c, std::ostream* out)
{
    *out << c.name;
}

// clang-format off
const TransitionCase TRANSITION_CASES[] = {
    { "PlayStartsWhenInitializingAtFirstPoll", PLAY, { STOPPED, INITIALIZING }, 0, STB_OK, true, 2, 0 },
    { "PlayWaitsPastStoppedAndPaused", PLAY, { STOPPED, STOPPED, PAUSED, PLAYING }, 0, STB_OK, true, 4, 2 },
    { "PlayThatSeeksStarts", PLAY, { STOPPED, SEEKING }, 0, STB_OK, true, 2, 0 },
    { "PlayThatBuffersStarts", PLAY, { STOPPED, BUFFERING }, 0, STB_OK, true, 2, 0 },
    { "PlayThatFinishesFails", PLAY, { STOPPED, FINISHED }, 0, STB_FAILED, true, 2, 0 },
    { "PlayThatDeinitializesFails", PLAY, { STOPPED, DEINITIALIZING }, 0, STB_FAILED, true, 2, 0 },
    { "PlayWhilePausedIsRefused", PLAY, { PAUSED }, 0, STB_INVALID_STATE, false, 1, 0 },
    { "PlayWhileFinishedIsRefused", PLAY, { FINISHED }, 0, STB_INVALID_STATE, false, 1, 0 },
    { "PlayRefusedByTheLibraryDoesNotWait", PLAY, { STOPPED }, 1001, STB_LIB_ERROR_1001, true, 1, 0 },
    { "PlayTimesOut", PLAY, { STOPPED }, 0, STB_TIMEOUT, true, TIMED_OUT_READS, TIMED_OUT_SLEEPS },

    { "PauseReachesPaused", PAUSE, { PLAYING, PLAYING, PAUSED }, 0, STB_OK, true, 3, 1 },
    { "PauseWhileBufferingReachesPaused", PAUSE, { BUFFERING, PAUSED }, 0, STB_OK, true, 2, 0 },
    { "PauseWhilePausedIsAlreadyThere", PAUSE, { PAUSED }, 0, STB_OK, false, 1, 0 },
    { "PauseWhosePlayerFinishesIsUnexpected", PAUSE, { PLAYING, FINISHED }, 0, STB_UNEXPECTED_STATE, true, 2, 0 },
    { "PauseWhosePlayerStopsIsUnexpected", PAUSE, { SEEKING, STOPPED }, 0, STB_UNEXPECTED_STATE, true, 2, 0 },
    { "PauseWhileInitializingIsRefused", PAUSE, { INITIALIZING }, 0, STB_INVALID_STATE, false, 1, 0 },
    { "PauseTimesOut", PAUSE, { PLAYING }, 0, STB_TIMEOUT, true, TIMED_OUT_READS, TIMED_OUT_SLEEPS },

    { "ResumeWaitsPastInitializing", RESUME, { PAUSED, PAUSED, INITIALIZING, PLAYING }, 0, STB_OK, true, 4, 2 },
    { "ResumeThatSeeksSucceeds", RESUME, { PAUSED, SEEKING }, 0, STB_OK, true, 2, 0 },
    { "ResumeThatBuffersSucceeds", RESUME, { PAUSED, BUFFERING }, 0, STB_OK, true, 2, 0 },
    { "ResumeWhosePlayerStopsIsUnexpected", RESUME, { PAUSED, STOPPED }, 0, STB_UNEXPECTED_STATE, true, 2, 0 },
    { "ResumeWhosePlayerFinishesIsUnexpected", RESUME, { PAUSED, FINISHED }, 0, STB_UNEXPECTED_STATE, true, 2, 0 },
    { "ResumeWhilePlayingIsRefused", RESUME, { PLAYING }, 0, STB_INVALID_STATE, false, 1, 0 },
    { "ResumeRefusedByTheLibraryDoesNotWait", RESUME, { PAUSED }, 2, STB_LIB_ERROR_2, true, 1, 0 },
    { "ResumeTimesOut", RESUME, { PAUSED }, 0, STB_TIMEOUT, true, TIMED_OUT_READS, TIMED_OUT_SLEEPS },

    { "StopReachesStopped", STOP, { PLAYING, PLAYING, STOPPED }, 0, STB_OK, true, 3, 1 },
    { "StopWhileStoppedIsAlreadyThere", STOP, { STOPPED }, 0, STB_OK, false, 1, 0 },
    { "StopWhosePlayerFinishesSucceeds", STOP, { PAUSED, FINISHED }, 0, STB_OK, true, 2, 0 },
    { "StopWhosePlayerDeinitializesSucceeds", STOP, { BUFFERING, DEINITIALIZING }, 0, STB_OK, true, 2, 0 },
    { "StopWhileInitializingIsRefused", STOP, { INITIALIZING }, 0, STB_INVALID_STATE, false, 1, 0 },
    { "StopWhileSeekingIsRefused", STOP, { SEEKING }, 0, STB_INVALID_STATE, false, 1, 0 },
    { "StopWhileFinishedIsRefused", STOP, { FINISHED }, 0, STB_INVALID_STATE, false, 1, 0 },
    { "StopWhileDeinitializingIsRefused", STOP, { DEINITIALIZING }, 0, STB_INVALID_STATE, false, 1, 0 },
    { "StopRefusedByTheLibraryDoesNotWait", STOP, { PLAYING }, 7, STB_FAILED, true, 1, 0 },
    { "StopTimesOut", STOP, { PLAYING }, 0, STB_TIMEOUT, true, TIMED_OUT_READS, TIMED_OUT_SLEEPS },
};
// clang-format on

class TransitionTest : public AdapterTest, public ::testing::WithParamInterface<TransitionCase> {
protected:
    std::vector<std::string> Calls(const Transition& transition, bool called) const
    {
        // An empty list still checks something: no library call other than state reads may have
        // been made. The type is spelled out on both sides because a conditional expression cannot
        // take bare braces.
        return called ? std::vector<std::string> { transition.call } : std::vector<std::string> {};
    }
};

TEST_P(TransitionTest, JudgesTheStateReached)
{
    const TransitionCase& c = GetParam();
    ScriptStates(c.states);
    // Has no effect in the cases where the library function is not reached.
    m_Player.SetResult(FunctionOf(c.transition.call), c.libraryRc);

    EXPECT_EQ(c.result, c.transition.run(Adapter()));
    EXPECT_EQ(Calls(c.transition, c.called), m_Player.CallsExceptStateReads());
    EXPECT_EQ(c.reads, StateReads());
    EXPECT_EQ(c.sleeps, m_Time.SleepCount(POLL_US));
    // Equal to the count above only if there was no sleep of another length.
    EXPECT_EQ(c.sleeps, m_Time.SleepCount());
}

INSTANTIATE_TEST_SUITE_P(Transitions, TransitionTest, ::testing::ValuesIn(TRANSITION_CASES),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

// Each transition with a player in a state from which it is allowed to start.
struct StartingPoint {
    Transition transition;
    int state;
};

void PrintTo(const StartingPoint& point, std::ostream* out)
{
    *out << point.transition.name << " from state " << point.state;
}

class FailingReadTest : public AdapterTest, public ::testing::WithParamInterface<StartingPoint> {};

TEST_P(FailingReadTest, FailedCheckReadRefusesWithItsCode)
{
    // The state itself would permit the transition, so only the failed read can cause the refusal.
    m_Player.SetState(GetParam().state);
    m_Player.FailStateReads(3);

    EXPECT_EQ(STB_LIB_ERROR_3, GetParam().transition.run(Adapter()));
    EXPECT_EQ(std::vector<std::string> {}, m_Player.CallsExceptStateReads());
    EXPECT_EQ(1, StateReads());
}

// A failed read during the wait is not final: polling goes on to the limit, and the result is the
// timeout rather than the read's error.
TEST_P(FailingReadTest, PollsThatAllFailTimeOut)
{
    m_Player.SetState(GetParam().state);
    // Lets the check's read succeed once, so that the library call is made and the failures hit
    // only the polls.
    m_Player.QueueResults(STATE_READ, { 0 });
    m_Player.FailStateReads(1000);

    EXPECT_EQ(STB_TIMEOUT, GetParam().transition.run(Adapter()));
    EXPECT_EQ(std::vector<std::string> { GetParam().transition.call }, m_Player.CallsExceptStateReads());
    EXPECT_EQ(TIMED_OUT_READS, StateReads());
    EXPECT_EQ(TIMED_OUT_SLEEPS, m_Time.SleepCount(POLL_US));
}

INSTANTIATE_TEST_SUITE_P(Transitions, FailingReadTest,
    ::testing::Values(StartingPoint { PLAY, STOPPED }, StartingPoint { PAUSE, PLAYING },
        StartingPoint { RESUME, PAUSED }, StartingPoint { STOP, PLAYING }),
    [](const ::testing::TestParamInfo<StartingPoint>& info) { return std::string(info.param.transition.name); });

struct WaiterLimit {
    int limitMs;
    // A player that never shows the wanted state: one sleep after each read.
    int reads;
};

void PrintTo(const WaiterLimit& limit, std::ostream* out)
{
    *out << limit.limitMs << " ms";
}

class WaiterLimitTest : public AdapterTest, public ::testing::WithParamInterface<WaiterLimit> {};

// The limit is divided down to whole polls: 250 ms gives 2, and the remaining 50 ms adds neither a
// read nor a shorter sleep.
TEST_P(WaiterLimitTest, PollsOncePerWholeHundredMilliseconds)
{
    m_Player.SetState(STOPPED);
    // The constructor does the waiting, so the results can be queried right away.
    VornFsmStateWaiter waiter(STATE_MASK_PLAYING, GetParam().limitMs);

    // Holds for a limit of 0 or 99 ms too, where the state is not read even once.
    EXPECT_TRUE(waiter.IsTimeOut());
    EXPECT_FALSE(waiter.IsDesiredStateRiched());
    // The state that was seen but not wanted, STOPPED, is not reported as the final one.
    EXPECT_EQ(STATE_MASK_UNKNOWN, waiter.GetFinalState());
    // The waiter makes no check read of its own, so 3000 ms gives 30 reads here and 31 in a whole
    // transition.
    EXPECT_EQ(GetParam().reads, StateReads());
    EXPECT_EQ(GetParam().reads, m_Time.SleepCount(POLL_US));
    EXPECT_EQ(GetParam().reads, m_Time.SleepCount());
}

// The limits sit on both sides of the 100 ms step. Test names may not contain spaces, so they are
// built from the number rather than from the printed form.
INSTANTIATE_TEST_SUITE_P(Limits, WaiterLimitTest,
    ::testing::Values(WaiterLimit { 0, 0 }, WaiterLimit { 99, 0 }, WaiterLimit { 100, 1 }, WaiterLimit { 199, 1 },
        WaiterLimit { 250, 2 }, WaiterLimit { 3000, 30 }),
    [](const ::testing::TestParamInfo<WaiterLimit>& info) { return "Limit" + std::to_string(info.param.limitMs); });

using WaiterTest = AdapterTest;

TEST_F(WaiterTest, EndsAtTheFirstWantedState)
{
    ScriptStates({ STOPPED, PAUSED, PLAYING, STOPPED });
    // Combining two masks with | yields an integer, hence the cast back.
    VornFsmStateWaiter waiter(static_cast<VornStateMasks>(STATE_MASK_PLAYING | STATE_MASK_SEEKING), 3000);

    EXPECT_TRUE(waiter.IsDesiredStateRiched());
    EXPECT_FALSE(waiter.IsTimeOut());
    // The one state that ended the wait, not the combined mask that was asked for.
    EXPECT_EQ(STATE_MASK_PLAYING, waiter.GetFinalState());
    // The trailing STOPPED is never read, which shows that polling ends at the match.
    EXPECT_EQ(3, StateReads());
    EXPECT_EQ(2, m_Time.SleepCount(POLL_US));
}

} // namespace
