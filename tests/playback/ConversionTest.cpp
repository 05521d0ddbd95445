// SPDX-License-Identifier: MIT
// The browser's units turned into the player's: volume x100, rate x256,
// whole seconds; values that would not fit an int never reach the player.
#include <limits>

#include "PlaybackTest.h"

namespace {

// Feeds doubles to the volume, rate and position setters and compares the exact call text the
// player receives. The three parameterised suites share one row type, and the setter's return
// value must agree with whether a call is expected. Volume and rate are checked a second time
// after a reported change from initializing to buffering, the point at which the controller sends
// its kept values, which shows what was stored. The remaining tests cover what survives a stop or
// a failed state read, and when a seek reports completion.
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
const double INFINITE = std::numeric_limits<double>::infinity();

// Null for a value the controller refuses without calling the player.
struct Conversion {
    double value;
    const char* sent;
};

void PrintTo(const Conversion& conversion, std::ostream* out)
{
    *out << conversion.value << " -> " << (conversion.sent != nullptr ? conversion.sent : "refused");
}

// The result has one call or none, so comparing it with the log checks the text and also that
// nothing was sent twice or sent despite a refusal.
CallList Sent(const char* call)
{
    return call != nullptr ? CallList { call } : CallList {};
}

class VolumeTest : public PlaybackTest, public ::testing::WithParamInterface<Conversion> {};

// The volume is kept whatever it is, so the start sends it again, or
// refuses it again, rather than the previous one.
TEST_P(VolumeTest, IsSentNowAndAgainAtTheNextStart)
{
    const Conversion& conversion = GetParam();
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);

    EXPECT_EQ(conversion.sent != nullptr, Controller().SetVolume(conversion.value));
    EXPECT_EQ(Sent(conversion.sent), m_Player.CallsTo("vornstbapi_setVolume"));

    // Clears the immediate call, so that what is compared next can only come from the start.
    m_Player.ClearCalls();
    Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
    EXPECT_EQ(Sent(conversion.sent), m_Player.CallsTo("vornstbapi_setVolume"));
}

// Conversion truncates: 0.29 x 100 is slightly below 29 in binary floating point and gives 28.
// Values above 1.0 are valid, 100.0 still passes as 10000 and 100.5 is refused. NaN needs its own
// row because it compares false with every bound, so a test for "too small or too large" alone
// would let it through.
INSTANTIATE_TEST_SUITE_P(Conversions, VolumeTest,
    ::testing::Values(Conversion { 0.5, "vornstbapi_setVolume(50)" }, Conversion { 0.29, "vornstbapi_setVolume(28)" },
        Conversion { 2.0, "vornstbapi_setVolume(200)" }, Conversion { 0.0, "vornstbapi_setVolume(0)" },
        Conversion { 100.0, "vornstbapi_setVolume(10000)" }, Conversion { -0.1, nullptr },
        Conversion { 100.5, nullptr }, Conversion { NOT_A_NUMBER, nullptr }, Conversion { INFINITE, nullptr },
        Conversion { -INFINITE, nullptr }, Conversion { 1e300, nullptr }));

class RateTest : public PlaybackTest, public ::testing::WithParamInterface<Conversion> {};

// A refused rate is not kept: the start sends the initial 1.0.
TEST_P(RateTest, IsSentNowAndAtTheNextStartOnlyWhenAccepted)
{
    const Conversion& conversion = GetParam();
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);

    EXPECT_EQ(conversion.sent != nullptr, Controller().SetPlaybackRate(conversion.value));
    EXPECT_EQ(Sent(conversion.sent), m_Player.CallsTo("vornstbapi_setSpeed"));

    m_Player.ClearCalls();
    Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
    // After a refusal the start still sends a rate, 1.0 x 256 = 256, whereas a refused volume
    // leads to no call at all.
    EXPECT_EQ(Sent(conversion.sent != nullptr ? conversion.sent : "vornstbapi_setSpeed(256)"),
        m_Player.CallsTo("vornstbapi_setSpeed"));
}

// The sign is kept, so -1.0 becomes -256. The bounds are symmetric and inclusive: 32.0 x 256 =
// 8192 is sent, while 32.5 and -32.5 are refused.
INSTANTIATE_TEST_SUITE_P(Conversions, RateTest,
    ::testing::Values(Conversion { 2.0, "vornstbapi_setSpeed(512)" }, Conversion { -1.0, "vornstbapi_setSpeed(-256)" },
        Conversion { 32.0, "vornstbapi_setSpeed(8192)" }, Conversion { -32.0, "vornstbapi_setSpeed(-8192)" },
        Conversion { 32.5, nullptr }, Conversion { -32.5, nullptr }, Conversion { NOT_A_NUMBER, nullptr },
        Conversion { INFINITE, nullptr }));

class SeekTest : public PlaybackTest, public ::testing::WithParamInterface<Conversion> {};

// An accepted seek owes its "seek complete" to the next "playing"; a
// refused value raises nothing.
TEST_P(SeekTest, GoesToWholeSecondsButNeverToSecondZero)
{
    const Conversion& conversion = GetParam();
    ControllerWithRecorder();
    // The player has to be playing, because a seek on a paused or stopped one completes at once
    // and would raise an event here.
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);

    EXPECT_EQ(conversion.sent != nullptr, Controller().SetPosition(conversion.value));
    EXPECT_EQ(Sent(conversion.sent), m_Player.CallsTo("vornstbapi_setPositionInSeconds"));
    EXPECT_EQ(EventList {}, m_Events.Events());
}

// Fractions are cut, so 59.9 gives 59, and a result of 0 is raised to 1. Negative input is
// refused, not raised. 2147483647.9 still fits an int once cut, while 2147483648.0 is the first
// value that does not, so the range check must not reject everything above 2147483647.
INSTANTIATE_TEST_SUITE_P(Conversions, SeekTest,
    ::testing::Values(Conversion { 0.4, "vornstbapi_setPositionInSeconds(1)" },
        Conversion { 0.0, "vornstbapi_setPositionInSeconds(1)" },
        Conversion { 59.9, "vornstbapi_setPositionInSeconds(59)" },
        Conversion { 2147483647.9, "vornstbapi_setPositionInSeconds(2147483647)" }, Conversion { -1.0, nullptr },
        Conversion { NOT_A_NUMBER, nullptr }, Conversion { 2147483648.0, nullptr }, Conversion { 3e9, nullptr },
        Conversion { INFINITE, nullptr }, Conversion { -INFINITE, nullptr }));

TEST_F(PlaybackTest, RateIsRefusedAndNotKeptWhenThePlayerStateCannotBeRead)
{
    m_Player.FailStateReads(1);
    EXPECT_FALSE(Controller().SetPlaybackRate(2.0));
    EXPECT_FALSE(m_Player.WasCalled("vornstbapi_setSpeed"));

    // State reads work again before the start is reported. The 256 then shows that 2.0, although
    // in range, was not kept for later.
    m_Player.FailStateReads(0);
    Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
    EXPECT_EQ(CallList { "vornstbapi_setSpeed(256)" }, m_Player.CallsTo("vornstbapi_setSpeed"));
}

// Stop forgets the rate but keeps the volume for the next playback.
TEST_F(PlaybackTest, StopResetsTheRateButKeepsTheVolume)
{
    m_Player.SetState(VORNSTBAPI_STATE_PLAYING);
    Controller().SetPlaybackRate(2.0);
    Controller().SetVolume(0.5);
    Controller().Stop();

    // Drops the calls made before and during the stop. The start then has to send 256 where the
    // kept rate would give 512, and 50 where a reset volume would give 100.
    m_Player.ClearCalls();
    Report(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING);
    EXPECT_EQ(CallList { "vornstbapi_setSpeed(256)" }, m_Player.CallsTo("vornstbapi_setSpeed"));
    EXPECT_EQ(CallList { "vornstbapi_setVolume(50)" }, m_Player.CallsTo("vornstbapi_setVolume"));
}

// A seek can fail in two ways: the player's state does not allow it, or the library call returns
// non-zero. Rows with libraryResult 0 therefore fail because of the state alone.
struct SeekRefusal {
    const char* name;
    int playerState;
    int libraryResult;
};

void PrintTo(const SeekRefusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class RefusedSeekTest : public PlaybackTest, public ::testing::WithParamInterface<SeekRefusal> {};

// The browser is not left waiting for a seek the player will never make.
TEST_P(RefusedSeekTest, CompletesAtOnceOnTheCallersThread)
{
    ControllerWithRecorder().Play();
    ReportStart();
    // Events raised by the start itself must not mix with those of the seek.
    m_Events.Clear();
    // Set on the fake without a report, so the controller can learn of this state only by asking
    // the player during SetPosition.
    m_Player.SetState(GetParam().playerState);
    m_Player.SetResult("vornstbapi_setPositionInSeconds", GetParam().libraryResult);

    // True although the player did not seek: the value was valid, and the completion event settles
    // the request.
    EXPECT_TRUE(Controller().SetPosition(30.0));
    EXPECT_EQ(EventList { SEEKED }, m_Events.Events());
    // A single entry with the test's own thread id means the handler ran inside SetPosition,
    // before it returned.
    EXPECT_EQ(std::vector<std::thread::id> { std::this_thread::get_id() }, m_Events.Threads());

    // The events are not cleared first, so a seek left pending would show here as a second SEEKED.
    Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
    EXPECT_EQ(EventList { SEEKED }, m_Events.Events()) << "the refused seek completed twice";
}

INSTANTIATE_TEST_SUITE_P(Seeks, RefusedSeekTest,
    ::testing::Values(SeekRefusal { "player paused", VORNSTBAPI_STATE_PAUSED, 0 },
        SeekRefusal { "player stopped", VORNSTBAPI_STATE_STOPPED, 0 },
        SeekRefusal { "library refuses", VORNSTBAPI_STATE_PLAYING, 1 }));

TEST_F(PlaybackTest, AcceptedSeekCompletesOnceAtTheNextPlaying)
{
    ControllerWithRecorder().Play();
    ReportStart();
    m_Events.Clear();

    EXPECT_TRUE(Controller().SetPosition(30.0));
    EXPECT_EQ(CallList { "vornstbapi_setPositionInSeconds(30)" }, m_Player.CallsTo("vornstbapi_setPositionInSeconds"));
    Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_SEEKING);
    Report(VORNSTBAPI_STATE_SEEKING, VORNSTBAPI_STATE_BUFFERING);
    // Seeking and buffering are only steps on the way; completion waits for "playing".
    EXPECT_EQ(EventList {}, m_Events.Events());

    Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
    // Buffering again and returning to "playing" must raise nothing more, since the first
    // "playing" used up the pending seek.
    Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_BUFFERING);
    Report(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_STATE_PLAYING);
    EXPECT_EQ(EventList { SEEKED }, m_Events.Events());
}

} // namespace
