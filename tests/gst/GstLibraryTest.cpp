// SPDX-License-Identifier: MIT
// The GStreamer player library's own contract, through dlopen as a host
// calls it: the reports of a playback to its end, of a length learnt as it
// plays, of each kind of failure, of pauses and seeks, the result codes of
// calls the state or the media cannot take, and no report after the
// callback is gone. Every case runs on clips made by MakeClips.cmake,
// headless (fake sinks in real time).
#include "GstLibrary.h"
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

const vornstbapi_playbackState STOPPED = VORNSTBAPI_STATE_STOPPED;
const vornstbapi_playbackState INITIALIZING = VORNSTBAPI_STATE_INITIALIZING;
const vornstbapi_playbackState PLAYING = VORNSTBAPI_STATE_PLAYING;
const vornstbapi_playbackState PAUSED = VORNSTBAPI_STATE_PAUSED;
const vornstbapi_playbackState SEEKING = VORNSTBAPI_STATE_SEEKING;
const vornstbapi_playbackState BUFFERING = VORNSTBAPI_STATE_BUFFERING;
const vornstbapi_playbackState FINISHED = VORNSTBAPI_STATE_FINISHED;
const vornstbapi_playbackState DEINITIALIZING = VORNSTBAPI_STATE_DEINITIALIZING;
const vornstbapi_playbackEvent NONE = VORNSTBAPI_EVENT_NONE;
const vornstbapi_playbackEvent END = VORNSTBAPI_EVENT_END_OF_MEDIA;

const std::string MEDIA = VORNGST_MEDIA;

std::string FileUrl(const std::string& name)
{
    return "file://" + MEDIA + "/" + name;
}

bool Exists(const std::string& name)
{
    return std::ifstream(MEDIA + "/" + name).good();
}

class GstLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0,
            Int<int(vornstbapi_playbackEventCallback)>("vornstbapi_setPlaybackEventCallback")(&GstLibrary::Record));
        m_Player.ClearReports();
    }

    // Every case leaves the player stopped for the next.
    void TearDown() override
    {
        Call("vornstbapi_stop");
        EXPECT_TRUE(m_Player.WaitForState(STOPPED));
    }

    template <typename Signature>
    Signature* Int(const char* name)
    {
        return m_Player.Call<Signature>(name);
    }

    int Call(const char* name)
    {
        return Int<int()>(name)();
    }
    int Call(const char* name, int value)
    {
        return Int<int(int)>(name)(value);
    }
    int Read(const char* name, int& value)
    {
        return Int<int(int*)>(name)(&value);
    }
    int Play(const std::string& url)
    {
        return Int<int(const char*)>("vornstbapi_play")(url.c_str());
    }

    // Plays from a start position and waits for the first "playing".
    void StartPlaying(const std::string& url, int from = 0)
    {
        ASSERT_EQ(0, Call("vornstbapi_setInitialPositionInSeconds", from));
        ASSERT_EQ(0, Play(url));
        ASSERT_TRUE(m_Player.WaitForReport({ BUFFERING, PLAYING, NONE })) << Describe(m_Player.Reports());
    }

    int Position()
    {
        int seconds = -1;
        EXPECT_EQ(0, Read("vornstbapi_getPositionInSeconds", seconds));
        return seconds;
    }

    GstLibrary& m_Player = GstLibrary::Instance();
};

struct ClipCase {
    const char* file;
    int length;
};

class PlaysToTheEnd : public GstLibraryTest, public ::testing::WithParamInterface<ClipCase> {};

// From 6 s on, so that each clip takes two seconds.
TEST_P(PlaysToTheEnd, ReportsEveryStateInOrderAndDescribesTheMedia)
{
    if (!Exists(GetParam().file))
        GTEST_SKIP() << GetParam().file << " was not made: no encoder for it is installed";
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl(GetParam().file), 6));
    ASSERT_TRUE(m_Player.WaitForReport({ PLAYING, PLAYING, VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED }));
    int length = 0;
    int canPause = 0;
    int width = 0;
    int height = 0;
    EXPECT_EQ(0, Read("vornstbapi_getLengthInSeconds", length));
    EXPECT_EQ(GetParam().length, length);
    EXPECT_EQ(0, Read("vornstbapi_canPause", canPause));
    EXPECT_EQ(1, canPause);
    EXPECT_EQ(0, Int<int(int*, int*)>("vornstbapi_getVideoSize")(&width, &height));
    EXPECT_EQ(320, width);
    EXPECT_EQ(180, height);
    EXPECT_GE(Position(), 6);
    ASSERT_TRUE(m_Player.WaitForReport({ DEINITIALIZING, STOPPED, NONE }));
    const std::vector<Report> expected = { { STOPPED, INITIALIZING, NONE }, { INITIALIZING, BUFFERING, NONE },
        { BUFFERING, PLAYING, NONE }, { PLAYING, PLAYING, VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED },
        { PLAYING, FINISHED, END }, { FINISHED, DEINITIALIZING, END }, { DEINITIALIZING, STOPPED, NONE } };
    EXPECT_EQ(expected, m_Player.Reports()) << Describe(m_Player.Reports());
    EXPECT_EQ(0, Int<int(int*, int*)>("vornstbapi_getVideoSize")(&width, &height));
    EXPECT_EQ(0, width);
}

INSTANTIATE_TEST_SUITE_P(Clips, PlaysToTheEnd,
    ::testing::Values(ClipCase { "clip.webm", 8 }, ClipCase { "clip.ogg", 8 }, ClipCase { "clip.mp4", 8 }),
    [](const ::testing::TestParamInfo<ClipCase>& info) {
        std::string name = info.param.file;
        name[name.find('.')] = '_';
        return name;
    });

// An MP3 with no header of its length, quiet at first: GStreamer estimates
// its length from the bitrate read so far, far too long until the noise
// comes. Each estimate that moves is described again, in the state the
// player is in, until the length read is the clip's own.
TEST_F(GstLibraryTest, LengthLearntWhilePlayingIsDescribedAgain)
{
    const int LENGTH = 5;
    const Report described { PLAYING, PLAYING, VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED };
    if (!Exists("estimated.mp3"))
        GTEST_SKIP() << "estimated.mp3 was not made: no MP3 encoder is installed";
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("estimated.mp3")));
    ASSERT_TRUE(m_Player.WaitForReport(described)) << Describe(m_Player.Reports());
    int length = 0;
    ASSERT_EQ(0, Read("vornstbapi_getLengthInSeconds", length));
    ASSERT_GT(length, 3 * LENGTH) << "the first length read is not GStreamer's first estimate, far off";
    while (length > LENGTH + 1) {
        ASSERT_TRUE(m_Player.WaitForReport(described)) << "still " << length << " s: " << Describe(m_Player.Reports());
        int corrected = 0;
        ASSERT_EQ(0, Read("vornstbapi_getLengthInSeconds", corrected));
        EXPECT_LE(corrected, length);
        EXPECT_GE(corrected, LENGTH);
        length = corrected;
    }
    int hasLength = 0;
    EXPECT_EQ(0, Read("vornstbapi_hasLength", hasLength));
    EXPECT_EQ(1, hasLength);
    EXPECT_EQ(PLAYING, m_Player.State());
    for (const Report& report : m_Player.Reports())
        EXPECT_TRUE(report.event != described.event || report == described) << Describe(m_Player.Reports());
}

struct FailureCase {
    const char* name;
    std::string url;
    vornstbapi_playbackEvent event;
};

class Fails : public GstLibraryTest, public ::testing::WithParamInterface<FailureCase> {};

// play accepts any text, as a box's player does; the media then fails.
TEST_P(Fails, WithItsEventThenStops)
{
    ASSERT_EQ(0, Play(GetParam().url));
    ASSERT_TRUE(m_Player.WaitForReport({ DEINITIALIZING, STOPPED, NONE }));
    const std::vector<Report> expected = { { STOPPED, INITIALIZING, NONE },
        { INITIALIZING, DEINITIALIZING, GetParam().event }, { DEINITIALIZING, STOPPED, NONE } };
    EXPECT_EQ(expected, m_Player.Reports()) << Describe(m_Player.Reports());
}

INSTANTIATE_TEST_SUITE_P(Media, Fails,
    ::testing::Values(FailureCase { "missing_file", FileUrl("missing.webm"), VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED },
        FailureCase { "garbage", FileUrl("garbage.webm"), VORNSTBAPI_EVENT_ERROR_MEDIA_FORMAT_NOT_SUPPORTED },
        FailureCase { "unknown_scheme", "nosuch://host/clip.webm",
            VORNSTBAPI_EVENT_ERROR_MEDIA_PROTOCOL_NOT_SUPPORTED },
        FailureCase { "no_url_at_all", "clip.webm", VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED },
        FailureCase { "directory", FileUrl(""), VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED }),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A garbage file leaves playbin unable to find the next file's type if it
// is reused from READY; the player must recover.
TEST_F(GstLibraryTest, PlaysAgainAfterAFailure)
{
    ASSERT_EQ(0, Play(FileUrl("garbage.webm")));
    ASSERT_TRUE(m_Player.WaitForReport({ DEINITIALIZING, STOPPED, NONE }));
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.webm")));
}

// A cut file plays what it has and ends as media end, not as an error.
TEST_F(GstLibraryTest, TruncatedFileEndsEarly)
{
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("truncated.webm")));
    ASSERT_TRUE(m_Player.WaitForReport({ PLAYING, FINISHED, END }));
    ASSERT_TRUE(m_Player.WaitForReport({ FINISHED, DEINITIALIZING, END }));
}

TEST_F(GstLibraryTest, PauseHoldsThePositionAndSeekWhilePausedStaysPaused)
{
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.webm")));
    ASSERT_EQ(0, Call("vornstbapi_pause"));
    EXPECT_EQ(PAUSED, m_Player.State());
    EXPECT_EQ(0, Call("vornstbapi_pause"));
    ASSERT_EQ(0, Call("vornstbapi_setPositionInSeconds", 5));
    EXPECT_EQ(SEEKING, m_Player.State());
    EXPECT_EQ(5, Position());
    ASSERT_TRUE(m_Player.WaitForReport({ SEEKING, PAUSED, NONE })) << Describe(m_Player.Reports());
    EXPECT_EQ(5, Position());
    ASSERT_EQ(0, Call("vornstbapi_resume"));
    ASSERT_TRUE(m_Player.WaitForReport({ PAUSED, PLAYING, NONE }));
    ASSERT_TRUE(m_Player.WaitForReport({ PLAYING, FINISHED, END }));
}

// The start position is where the media plays from: at the first
// "playing" the position is already there, in every one of several starts
// (the preroll's end must not be taken for the end of the seek to it).
TEST_F(GstLibraryTest, StartPositionIsReachedBeforePlaying)
{
    for (int round = 0; round < 5; ++round) {
        ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.webm"), 6));
        EXPECT_EQ(6, Position()) << "round " << round;
        ASSERT_EQ(0, Call("vornstbapi_stop"));
        ASSERT_TRUE(m_Player.WaitForReport({ DEINITIALIZING, STOPPED, NONE }));
    }
}

// A pause right after a seek: the position is the seek's target at once
// and stays there (the pipeline pauses before it seeks, so nothing plays
// past the target), and playing on from there reaches the end.
TEST_F(GstLibraryTest, PauseRightAfterASeekHoldsItsTarget)
{
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.webm")));
    ASSERT_EQ(0, Call("vornstbapi_setPositionInSeconds", 4));
    ASSERT_EQ(0, Call("vornstbapi_pause"));
    ASSERT_TRUE(m_Player.WaitForReport({ SEEKING, PAUSED, NONE })) << Describe(m_Player.Reports());
    EXPECT_EQ(4, Position());
    ASSERT_EQ(0, Call("vornstbapi_setPositionInSeconds", 6));
    ASSERT_TRUE(m_Player.WaitForReport({ SEEKING, PAUSED, NONE })) << Describe(m_Player.Reports());
    EXPECT_EQ(6, Position());
    ASSERT_EQ(0, Call("vornstbapi_resume"));
    ASSERT_TRUE(m_Player.WaitForReport({ PLAYING, FINISHED, END })) << Describe(m_Player.Reports());
}

// Beyond the end is the end.
TEST_F(GstLibraryTest, SeekBeyondTheEndFinishes)
{
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.webm")));
    ASSERT_EQ(0, Call("vornstbapi_setPositionInSeconds", 100));
    EXPECT_EQ(8, Position());
    ASSERT_TRUE(m_Player.WaitForReport({ PLAYING, FINISHED, END })) << Describe(m_Player.Reports());
}

TEST_F(GstLibraryTest, SeekWhilePlayingReportsSeekingBufferingPlaying)
{
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.ogg")));
    ASSERT_EQ(0, Call("vornstbapi_setPositionInSeconds", 3));
    ASSERT_TRUE(m_Player.WaitForReport({ PLAYING, SEEKING, NONE }));
    ASSERT_TRUE(m_Player.WaitForReport({ SEEKING, BUFFERING, NONE }));
    ASSERT_TRUE(m_Player.WaitForReport({ BUFFERING, PLAYING, NONE }));
    EXPECT_GE(Position(), 3);
    EXPECT_LT(Position(), 5);
}

struct RefusalCase {
    const char* name;
    int (*call)(GstLibrary&);
    int result;
};

class RefusedWhileStopped : public GstLibraryTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedWhileStopped, WithItsCode)
{
    EXPECT_EQ(GetParam().result, GetParam().call(m_Player));
    EXPECT_EQ(STOPPED, m_Player.State());
}

int CallNamed(GstLibrary& player, const char* name)
{
    return player.Call<int()>(name)();
}

int CallNamed(GstLibrary& player, const char* name, int value)
{
    return player.Call<int(int)>(name)(value);
}

int ReadNamed(GstLibrary& player, const char* name)
{
    int value = 0;
    return player.Call<int(int*)>(name)(&value);
}

INSTANTIATE_TEST_SUITE_P(Calls, RefusedWhileStopped,
    ::testing::Values(RefusalCase { "pause", [](GstLibrary& p) { return CallNamed(p, "vornstbapi_pause"); }, 1000 },
        RefusalCase { "resume", [](GstLibrary& p) { return CallNamed(p, "vornstbapi_resume"); }, 1000 },
        RefusalCase { "stop", [](GstLibrary& p) { return CallNamed(p, "vornstbapi_stop"); }, 1000 },
        RefusalCase { "seek", [](GstLibrary& p) { return CallNamed(p, "vornstbapi_setPositionInSeconds", 3); }, 1000 },
        RefusalCase { "speed", [](GstLibrary& p) { return CallNamed(p, "vornstbapi_setSpeed", 512); }, 1000 },
        RefusalCase { "volume", [](GstLibrary& p) { return CallNamed(p, "vornstbapi_setVolume", 50); }, 1000 },
        RefusalCase { "position", [](GstLibrary& p) { return ReadNamed(p, "vornstbapi_getPositionInSeconds"); }, 1000 },
        RefusalCase { "length", [](GstLibrary& p) { return ReadNamed(p, "vornstbapi_getLengthInSeconds"); }, 1000 },
        RefusalCase { "null_url", [](GstLibrary& p) { return p.Call<int(const char*)>("vornstbapi_play")(nullptr); },
            1 },
        RefusalCase { "null_state",
            [](GstLibrary& p) {
                return p.Call<int(vornstbapi_playbackState*)>("vornstbapi_getPlaybackState")(nullptr);
            },
            1 },
        RefusalCase { "screen_size_code", [](GstLibrary& p) { return CallNamed(p, "vornstbapi_setScreenSize", 9); },
            1 },
        RefusalCase { "initial_position",
            [](GstLibrary& p) { return CallNamed(p, "vornstbapi_setInitialPositionInSeconds", -1); }, 1 }),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// GStreamer does not stand still at speed 0: the player says so instead of
// ignoring the speed.
TEST_F(GstLibraryTest, SpeedsTheMediaCannotTakeAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.webm")));
    EXPECT_EQ(1001, Call("vornstbapi_setSpeed", 0));
    EXPECT_EQ(1, Call("vornstbapi_setSpeed", 8193));
    EXPECT_EQ(0, Call("vornstbapi_setSpeed", 512));
    int speed = 0;
    EXPECT_EQ(0, Read("vornstbapi_getSpeed", speed));
    EXPECT_EQ(512, speed);
    EXPECT_EQ(1000, Call("vornstbapi_resume"));
}

// A rewind that reaches the start goes on forward at normal speed, as the
// simulator's does, rather than ending the media.
TEST_F(GstLibraryTest, RewindReachesTheStartAndPlaysOn)
{
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.ogg"), 2));
    ASSERT_EQ(0, Call("vornstbapi_setSpeed", -1024));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int speed = -1024;
    while (speed != 256 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(0, Read("vornstbapi_getSpeed", speed));
    }
    EXPECT_EQ(256, speed);
    EXPECT_LE(Position(), 1);
    EXPECT_EQ(PLAYING, m_Player.State()) << Describe(m_Player.Reports());
    ASSERT_TRUE(m_Player.WaitForReport({ PLAYING, FINISHED, END })) << Describe(m_Player.Reports());
}

TEST_F(GstLibraryTest, PlayWhilePlayingIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.webm")));
    EXPECT_EQ(1000, Play(FileUrl("clip.ogg")));
    EXPECT_EQ(PLAYING, m_Player.State());
}

TEST_F(GstLibraryTest, StopReportsExternalActionThenStopped)
{
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.webm")));
    ASSERT_EQ(0, Call("vornstbapi_stop"));
    EXPECT_EQ(DEINITIALIZING, m_Player.State());
    ASSERT_TRUE(m_Player.WaitForReport({ PLAYING, DEINITIALIZING, VORNSTBAPI_EVENT_EXTERNAL_ACTION }));
    ASSERT_TRUE(m_Player.WaitForReport({ DEINITIALIZING, STOPPED, NONE }));
}

TEST_F(GstLibraryTest, TracksAreTheMediasOwn)
{
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.webm")));
    vornstbapi_audioTrack* audio = nullptr;
    vornstbapi_subtitleTrack* subtitles = nullptr;
    int count = -1;
    ASSERT_EQ(0, Int<int(vornstbapi_audioTrack**, int*)>("vornstbapi_getAudioTracksDescription")(&audio, &count));
    ASSERT_EQ(1, count);
    EXPECT_EQ(1, audio[0].id);
    ASSERT_EQ(0,
        Int<int(vornstbapi_subtitleTrack**, int*)>("vornstbapi_getSubtitleTracksDescription")(&subtitles, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, Call("vornstbapi_setAudioTrack", 1));
    EXPECT_EQ(1, Call("vornstbapi_setAudioTrack", 2));
    EXPECT_EQ(1, Call("vornstbapi_setSubtitleTrack", 1));
    EXPECT_EQ(0, Call("vornstbapi_setSubtitleTrack", -1));
}

// Without a display the box's defaults answer: 1280 x 720, 720 lines.
TEST_F(GstLibraryTest, HeadlessScreenIsTheBoxDefault)
{
    int code = -1;
    EXPECT_EQ(0, Read("vornstbapi_getScreenSize", code));
    EXPECT_EQ(3, code);
    EXPECT_EQ(0, Read("vornstbapi_getVideoMode", code));
    EXPECT_EQ(4, code);
}

// The callback is taken away while reports flow (a stop's two): once the
// call has returned, the old callback must not run again.
std::atomic<bool> g_unregistered { false };
std::atomic<int> g_lateReports { 0 };

void CountLateReports(vornstbapi_playbackState, vornstbapi_playbackState, vornstbapi_playbackEvent)
{
    if (g_unregistered)
        ++g_lateReports;
}

TEST_F(GstLibraryTest, NoReportAfterTheCallbackIsUnregistered)
{
    auto setCallback = Int<int(vornstbapi_playbackEventCallback)>("vornstbapi_setPlaybackEventCallback");
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(0, setCallback(&GstLibrary::Record));
        ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.webm")));
        g_unregistered = false;
        ASSERT_EQ(0, setCallback(&CountLateReports));
        ASSERT_EQ(0, Call("vornstbapi_stop"));
        ASSERT_EQ(0, setCallback(nullptr));
        g_unregistered = true;
        ASSERT_TRUE(m_Player.WaitForState(STOPPED));
        m_Player.ClearReports();
    }
    EXPECT_EQ(0, g_lateReports.load());
}

// A caller that reads the state, position and volume and sets the volume
// in a tight loop (as the conformance program does) must not delay a play
// or a stop behind its settings.
TEST_F(GstLibraryTest, StopIsNotDelayedBySettingsInALoop)
{
    std::atomic<bool> done { false };
    auto getState = Int<int(vornstbapi_playbackState*)>("vornstbapi_getPlaybackState");
    auto getPosition = Int<int(int*)>("vornstbapi_getPositionInSeconds");
    auto getVolume = Int<int(int*)>("vornstbapi_getVolume");
    auto setVolume = Int<int(int)>("vornstbapi_setVolume");
    std::thread caller([&] {
        while (!done) {
            vornstbapi_playbackState state;
            int value = 0;
            getState(&state);
            getPosition(&value);
            getVolume(&value);
            setVolume(100);
        }
    });
    ASSERT_NO_FATAL_FAILURE(StartPlaying(FileUrl("clip.webm")));
    ASSERT_EQ(0, Call("vornstbapi_pause"));
    ASSERT_EQ(0, Call("vornstbapi_resume"));
    ASSERT_EQ(0, Call("vornstbapi_stop"));
    bool stopped = m_Player.WaitForState(STOPPED, std::chrono::milliseconds(3000));
    done = true;
    caller.join();
    EXPECT_TRUE(stopped) << "still " << Describe(m_Player.Reports());
}

// http:// as playbin takes it: a server that can serve ranges gives a
// seekable clip; without ranges the player refuses the seek.
TEST_F(GstLibraryTest, PlaysOverHttpAndSeeks)
{
    LoopbackServer server(MEDIA + "/clip.webm", LoopbackServer::Ranges::Served);
    ASSERT_NO_FATAL_FAILURE(StartPlaying(server.Url("/clip")));
    ASSERT_EQ(0, Call("vornstbapi_setPositionInSeconds", 6));
    ASSERT_TRUE(m_Player.WaitForReport({ BUFFERING, PLAYING, NONE })) << Describe(m_Player.Reports());
    EXPECT_GE(Position(), 6);
    ASSERT_TRUE(m_Player.WaitForReport({ PLAYING, FINISHED, END })) << Describe(m_Player.Reports());
}

// A server that says it cannot serve ranges makes the clip unseekable.
TEST_F(GstLibraryTest, HttpWithoutRangesCannotSeek)
{
    LoopbackServer server(MEDIA + "/clip.webm", LoopbackServer::Ranges::Refused);
    ASSERT_NO_FATAL_FAILURE(StartPlaying(server.Url("/clip")));
    EXPECT_EQ(1001, Call("vornstbapi_setPositionInSeconds", 6));
    EXPECT_EQ(1001, Call("vornstbapi_setSpeed", 512));
    EXPECT_EQ(PLAYING, m_Player.State());
}

// A server that answers a range with the whole file, saying nothing of
// ranges: GStreamer takes the seek, the server then refuses it. The seek
// ends (its one "seek complete" for the browser), the playback goes on
// (from the start: such a server can give nothing else), and from then on
// the clip counts as one that cannot seek.
TEST_F(GstLibraryTest, SeekThatTheServerRefusesEndsTheSeekNotThePlayback)
{
    LoopbackServer server(MEDIA + "/clip.webm", LoopbackServer::Ranges::Ignored);
    ASSERT_NO_FATAL_FAILURE(StartPlaying(server.Url("/clip")));
    int result = Call("vornstbapi_setPositionInSeconds", 6);
    if (result == 0) {
        ASSERT_TRUE(m_Player.WaitForReport({ SEEKING, PLAYING, NONE })) << Describe(m_Player.Reports());
        EXPECT_EQ(PLAYING, m_Player.State());
    }
    EXPECT_EQ(1001, Call("vornstbapi_setPositionInSeconds", 6));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Position() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(Position(), 1);
    EXPECT_EQ(PLAYING, m_Player.State());
    for (const Report& report : m_Player.Reports())
        EXPECT_FALSE(report.next == DEINITIALIZING && report.event != END) << Describe(m_Player.Reports());
}

// A failing playback stays deinitializing for a moment so that a caller
// polling after play sees it fail; a playback that the caller stops before
// it fails is not held up by that moment.
TEST_F(GstLibraryTest, StopBeforeAFailureIsNotHeldUp)
{
    const auto CLOSING_TIME = std::chrono::milliseconds(50);
    for (int attempt = 0; attempt < 20; ++attempt) {
        ASSERT_EQ(0, Play("clip.webm"));
        auto stopped = std::chrono::steady_clock::now();
        if (Call("vornstbapi_stop") != 0) {
            ASSERT_TRUE(m_Player.WaitForState(STOPPED));
            continue;
        }
        ASSERT_TRUE(m_Player.WaitForState(STOPPED, std::chrono::milliseconds(2000)));
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, CLOSING_TIME);
        return;
    }
    GTEST_SKIP() << "the failure came before the stop in every attempt";
}

// A live stream on loopback: an Ogg stream of a live test source sent by
// gst-launch-1.0 over UDP, started once the player listens.
class LiveSender {
public:
    explicit LiveSender(int port)
    {
        std::string sink = "port=" + std::to_string(port);
        m_Sender = fork();
        if (m_Sender == 0) {
            execl(VB_GST_LAUNCH, "gst-launch-1.0", "-q", "videotestsrc", "is-live=true", "pattern=ball", "!",
                "video/x-raw,width=160,height=90,framerate=15/1", "!", "theoraenc", "!", "oggmux", "!", "udpsink",
                "host=127.0.0.1", sink.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~LiveSender()
    {
        kill(m_Sender, SIGTERM);
        waitpid(m_Sender, nullptr, 0);
    }

    // A UDP port nobody uses now.
    static int FreePort()
    {
        int probe = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        close(probe);
        return ntohs(address.sin_port);
    }

private:
    pid_t m_Sender = -1;
};

// A live source is what a box calls a live channel: it has no length and
// cannot pause, seek or change speed.
TEST_F(GstLibraryTest, LiveStreamHasNoLengthAndCannotPause)
{
    int port = LiveSender::FreePort();
    ASSERT_EQ(0, Play("udp://127.0.0.1:" + std::to_string(port)));
    ASSERT_TRUE(m_Player.WaitForReport({ INITIALIZING, BUFFERING, NONE })) << Describe(m_Player.Reports());
    LiveSender sender(port);
    ASSERT_TRUE(m_Player.WaitForReport({ BUFFERING, PLAYING, NONE })) << Describe(m_Player.Reports());
    int value = -1;
    EXPECT_EQ(0, Read("vornstbapi_canPause", value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(0, Read("vornstbapi_hasLength", value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(1001, Read("vornstbapi_getLengthInSeconds", value));
    EXPECT_EQ(1001, Call("vornstbapi_pause"));
    EXPECT_EQ(1001, Call("vornstbapi_setPositionInSeconds", 2));
    EXPECT_EQ(1001, Call("vornstbapi_setSpeed", 512));
    EXPECT_EQ(PLAYING, m_Player.State());
    for (const Report& report : m_Player.Reports())
        EXPECT_NE(VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED, report.event);
}

struct HttpFailureCase {
    const char* path;
    vornstbapi_playbackEvent event;
};

class HttpFails : public GstLibraryTest, public ::testing::WithParamInterface<HttpFailureCase> {};

TEST_P(HttpFails, WithItsEvent)
{
    LoopbackServer server(MEDIA + "/clip.webm", LoopbackServer::Ranges::Served);
    ASSERT_EQ(0, Play(server.Url(GetParam().path)));
    ASSERT_TRUE(m_Player.WaitForReport({ INITIALIZING, DEINITIALIZING, GetParam().event }))
        << Describe(m_Player.Reports());
}

INSTANTIATE_TEST_SUITE_P(Server, HttpFails,
    ::testing::Values(HttpFailureCase { "/missing", VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED },
        HttpFailureCase { "/forbidden", VORNSTBAPI_EVENT_ERROR_MEDIA_PERMISSION_DENIED }),
    [](const ::testing::TestParamInfo<HttpFailureCase>& info) { return std::string(info.param.path + 1); });

} // namespace
