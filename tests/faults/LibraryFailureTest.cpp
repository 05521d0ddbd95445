// SPDX-License-Identifier: MIT
// Every function of the player library failing with every kind of result,
// at the adapter: each adapter operation is made in a state in which its
// call is allowed, its library function returns 1, 2, 3, 1000, 1001 or 42,
// and the operation must give the mapped result at once (no transition
// waits after a refused call), call the library once and leave its
// outputs as they were. The registration of the event callback is refused
// the same way and must leave the adapter without a dispatch thread.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "FakePlayer.h"
#include "VirtualTime.h"
#include "stb/VornStbApi.h"

namespace {

// Runs a table of adapter calls against a table of library results, with the fake player standing
// in for the library. For each pair the player is reset, put into the row's state and told to fail
// one function; the row's lambda then makes the call on the adapter singleton, writing into an
// Outputs full of sentinels. The returned value, the call count, the outputs and the number of
// sleeps together show whether the failure was passed on without side effects. A separate test
// does the same for the callback registration, whose result does not follow the table.
struct LibraryResult {
    int m_Library;
    int m_Adapter;
};

// 1, 2 and 3 pass through unchanged, 1000 becomes 4 and 1001 becomes 5. 42 is there as a value
// outside that series and must come out as 4, the same as 1000.
const LibraryResult LIBRARY_RESULTS[] = { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 1000, 4 }, { 1001, 5 }, { 42, 4 } };

// Whatever the operation may write: every output starts as a sentinel.
struct Outputs {
    // Four, because the rectangle getters write four ints; getters with fewer outputs use the
    // first ones, and the rest must stay untouched as well.
    int m_Ints[4];
    char* m_Text;
    vornstbapi_audioTrack* m_AudioTracks;
    vornstbapi_subtitleTrack* m_SubtitleTracks;
    vornstbapi_playbackState m_State;

    bool operator==(const Outputs& other) const
    {
        // Compares raw bytes, padding included, so both sides must come from Sentinels, which
        // zeroes the whole record first. With 4-byte ints and 8-byte pointers the members take 16
        // + 24 + 4 = 44 bytes and the record 48; the last 4 bytes count too. Pointers are compared
        // as addresses, not by what they point to.
        return std::memcmp(this, &other, sizeof other) == 0;
    }
};

// These three objects lend their addresses to the pointer outputs. A real address is used rather
// than null, so that an adapter which clears its output on failure is noticed.
char g_sentinel_text[] = "sentinel";
vornstbapi_audioTrack g_sentinel_audio;
vornstbapi_subtitleTrack g_sentinel_subtitles;

// Builds the same record on each call, which lets the test fill one before the adapter call and
// compare it with a fresh one afterwards.
Outputs Sentinels()
{
    Outputs outputs;
    // Must come before the members are set: it gives the padding a known value for the byte
    // comparison.
    std::memset(&outputs, 0, sizeof outputs);
    for (int& value : outputs.m_Ints) {
        // Not 0, since a failing getter that stores 0 would otherwise look as if it had written
        // nothing.
        value = 0x5EED;
    }
    outputs.m_Text = g_sentinel_text;
    outputs.m_AudioTracks = &g_sentinel_audio;
    outputs.m_SubtitleTracks = &g_sentinel_subtitles;
    // The cast is well defined because the enumeration has int as its underlying type, which
    // PlayerEnumLayoutTest asserts.
    outputs.m_State = static_cast<vornstbapi_playbackState>(77);
    return outputs;
}

// One row of the table: the library function to fail, the player state to set up and the adapter
// call that should reach that function. A new adapter operation is covered by adding a row.
struct AdapterCall {
    // Used as the key for the injected result and for the call count, and also as the test's name.
    // It must therefore match the library's function name exactly, occur in one row alone and hold
    // nothing but letters, digits and underscores.
    const char* m_Function;
    // A state in which the adapter makes the call.
    int m_State;
    // Setters ignore the Outputs argument; getters point the adapter at its members. The returned
    // int is the adapter's result, not the library's.
    std::function<int(VornStbApi&, Outputs&)> m_Call;
};

// GoogleTest finds this by argument lookup and prints the function name for a parameter, instead
// of dumping the bytes of the record.
void PrintTo(const AdapterCall& call, std::ostream* stream)
{
    *stream << call.m_Function;
}

// Short names for the state column. The state decides whether the adapter gets as far as the
// library: resume is tried from PAUSED and play from STOPPED, for instance. A row with a state in
// which the adapter refuses by itself would fail the check for exactly one library call.
const int PLAYING = VORNSTBAPI_STATE_PLAYING;
const int PAUSED = VORNSTBAPI_STATE_PAUSED;
const int STOPPED = VORNSTBAPI_STATE_STOPPED;
// For the two rows that set an initial position and an initial speed.
const int INITIALIZING = VORNSTBAPI_STATE_INITIALIZING;
// The unchecked operations run in every state, the last one included.
const int ANY = VORNSTBAPI_STATE_DEINITIALIZING;

// clang-format off
const AdapterCall ADAPTER_CALLS[] = {
    { "vornstbapi_play", STOPPED, [](VornStbApi& a, Outputs&) { return a.Play("http://box.local/a.mp4"); } },
    { "vornstbapi_pause", PLAYING, [](VornStbApi& a, Outputs&) { return a.Pause(); } },
    { "vornstbapi_resume", PAUSED, [](VornStbApi& a, Outputs&) { return a.Resume(); } },
    { "vornstbapi_stop", PLAYING, [](VornStbApi& a, Outputs&) { return a.Stop(); } },
    { "vornstbapi_getPlaybackState", ANY, [](VornStbApi& a, Outputs& o) { return a.GetPlaybackState(&o.m_State); } },
    { "vornstbapi_disableSubtitleTrack", PLAYING, [](VornStbApi& a, Outputs&) { return a.DisableSubtitleTrack(); } },
    { "vornstbapi_getSubtitleTracksDescription", PLAYING, [](VornStbApi& a, Outputs& o) { return a.GetSubtitleTracksDescription(&o.m_SubtitleTracks, &o.m_Ints[0]); } },
    { "vornstbapi_setSubtitleTrack", PLAYING, [](VornStbApi& a, Outputs&) { return a.SetSubtitleTrack(2); } },
    { "vornstbapi_getSubtitleTrack", PLAYING, [](VornStbApi& a, Outputs& o) { return a.GetSubtitleTrack(&o.m_Ints[0]); } },
    { "vornstbapi_setDefaultAudioLanguage", PLAYING, [](VornStbApi& a, Outputs&) { return a.SetDefaultAudioLanguage("deu"); } },
    { "vornstbapi_getDefaultAudioLanguage", PLAYING, [](VornStbApi& a, Outputs& o) { return a.GetDefaultAudioLanguage(&o.m_Text); } },
    { "vornstbapi_setDigitalAudioOutput", PLAYING, [](VornStbApi& a, Outputs&) { return a.SetDigitalAudioOutput(1); } },
    { "vornstbapi_getDigitalAudioOutput", PLAYING, [](VornStbApi& a, Outputs& o) { return a.GetDigitalAudioOutput(&o.m_Ints[0]); } },
    { "vornstbapi_getAudioTracksDescription", PLAYING, [](VornStbApi& a, Outputs& o) { return a.GetAudioTracksDescription(&o.m_AudioTracks, &o.m_Ints[0]); } },
    { "vornstbapi_setAudioTrack", PLAYING, [](VornStbApi& a, Outputs&) { return a.SetAudioTrack(1); } },
    { "vornstbapi_getAudioTrack", PLAYING, [](VornStbApi& a, Outputs& o) { return a.GetAudioTrack(&o.m_Ints[0]); } },
    { "vornstbapi_disableMute", PLAYING, [](VornStbApi& a, Outputs&) { return a.DisableMute(); } },
    { "vornstbapi_enableMute", PLAYING, [](VornStbApi& a, Outputs&) { return a.EnableMute(); } },
    { "vornstbapi_isMuteEnabled", PLAYING, [](VornStbApi& a, Outputs& o) { return a.IsMuteEnabled(&o.m_Ints[0]); } },
    { "vornstbapi_setVolume", PLAYING, [](VornStbApi& a, Outputs&) { return a.SetVolume(50); } },
    { "vornstbapi_getVolume", PLAYING, [](VornStbApi& a, Outputs& o) { return a.GetVolume(&o.m_Ints[0]); } },
    { "vornstbapi_setVideoZoom", PLAYING, [](VornStbApi& a, Outputs&) { return a.SetVideoZoom(2); } },
    { "vornstbapi_getVideoZoom", PLAYING, [](VornStbApi& a, Outputs& o) { return a.GetVideoZoom(&o.m_Ints[0]); } },
    { "vornstbapi_setClipRect", PLAYING, [](VornStbApi& a, Outputs&) { return a.SetClipRect(1, 2, 3, 4); } },
    { "vornstbapi_getClipRect", PLAYING, [](VornStbApi& a, Outputs& o) { return a.GetClipRect(&o.m_Ints[0], &o.m_Ints[1], &o.m_Ints[2], &o.m_Ints[3]); } },
    { "vornstbapi_setWindowRect", PLAYING, [](VornStbApi& a, Outputs&) { return a.SetWindowRect(1, 2, 3, 4); } },
    { "vornstbapi_getWindowRect", PLAYING, [](VornStbApi& a, Outputs& o) { return a.GetWindowRect(&o.m_Ints[0], &o.m_Ints[1], &o.m_Ints[2], &o.m_Ints[3]); } },
    { "vornstbapi_enableWindowFullScreen", PLAYING, [](VornStbApi& a, Outputs&) { return a.EnableWindowFullScreen(); } },
    { "vornstbapi_isWindowFullScreen", PLAYING, [](VornStbApi& a, Outputs& o) { return a.IsWindowFullScreen(&o.m_Ints[0]); } },
    { "vornstbapi_getPositionInSeconds", PLAYING, [](VornStbApi& a, Outputs& o) { return a.GetPositionInSeconds(&o.m_Ints[0]); } },
    { "vornstbapi_setSpeed", PLAYING, [](VornStbApi& a, Outputs&) { return a.SetSpeed(512); } },
    { "vornstbapi_getSpeed", PLAYING, [](VornStbApi& a, Outputs& o) { return a.GetSpeed(&o.m_Ints[0]); } },
    { "vornstbapi_setRcAutoRepeatPeriod", ANY, [](VornStbApi& a, Outputs&) { return a.SetRcAutoRepeatPeriod(300); } },
    { "vornstbapi_getRcAutoRepeatPeriod", ANY, [](VornStbApi& a, Outputs& o) { return a.GetRcAutoRepeatPeriod(&o.m_Ints[0]); } },
    { "vornstbapi_getVideoSize", ANY, [](VornStbApi& a, Outputs& o) { return a.GetVideoSize(&o.m_Ints[0], &o.m_Ints[1]); } },
    { "vornstbapi_setColorKey", ANY, [](VornStbApi& a, Outputs&) { return a.SetColorKey(8, 8, 16); } },
    { "vornstbapi_getColorKey", ANY, [](VornStbApi& a, Outputs& o) { return a.GetColorKey(&o.m_Ints[0], &o.m_Ints[1], &o.m_Ints[2]); } },
    { "vornstbapi_setScreenSize", ANY, [](VornStbApi& a, Outputs&) { return a.SetScreenSize(3); } },
    { "vornstbapi_getScreenSize", ANY, [](VornStbApi& a, Outputs& o) { return a.GetScreenSize(&o.m_Ints[0]); } },
    { "vornstbapi_setVideoMode", ANY, [](VornStbApi& a, Outputs&) { return a.SetVideoMode(7); } },
    { "vornstbapi_getVideoMode", ANY, [](VornStbApi& a, Outputs& o) { return a.GetVideoMode(&o.m_Ints[0]); } },
    { "vornstbapi_setVideoConnector", ANY, [](VornStbApi& a, Outputs&) { return a.SetVideoConnector(1); } },
    { "vornstbapi_getVideoConnector", ANY, [](VornStbApi& a, Outputs& o) { return a.GetVideoConnector(&o.m_Ints[0]); } },
    { "vornstbapi_disableVideoOnTop", ANY, [](VornStbApi& a, Outputs&) { return a.DisableVideoOnTop(); } },
    { "vornstbapi_enableVideoOnTop", ANY, [](VornStbApi& a, Outputs&) { return a.EnableVideoOnTop(); } },
    { "vornstbapi_isVideoOnTop", ANY, [](VornStbApi& a, Outputs& o) { return a.IsVideoOnTop(&o.m_Ints[0]); } },
    { "vornstbapi_disableVideo", ANY, [](VornStbApi& a, Outputs&) { return a.DisableVideo(); } },
    { "vornstbapi_enableVideo", ANY, [](VornStbApi& a, Outputs&) { return a.EnableVideo(); } },
    { "vornstbapi_isVideoEnabled", ANY, [](VornStbApi& a, Outputs& o) { return a.IsVideoEnabled(&o.m_Ints[0]); } },
    { "vornstbapi_setSpeedAndPositionInSeconds", PLAYING, [](VornStbApi& a, Outputs&) { return a.SetSpeedAndPositionInSeconds(256, 30); } },
    { "vornstbapi_setPositionInSeconds", PLAYING, [](VornStbApi& a, Outputs&) { return a.SetPositionInSeconds(30); } },
    { "vornstbapi_canPause", PLAYING, [](VornStbApi& a, Outputs& o) { return a.CanPause(&o.m_Ints[0]); } },
    { "vornstbapi_getLengthInSeconds", PAUSED, [](VornStbApi& a, Outputs& o) { return a.GetLengthInSeconds(&o.m_Ints[0]); } },
    { "vornstbapi_hasLength", PAUSED, [](VornStbApi& a, Outputs& o) { return a.HasLength(&o.m_Ints[0]); } },
    { "vornstbapi_setInitialPositionInSeconds", INITIALIZING, [](VornStbApi& a, Outputs&) { return a.SetInitialPositionInSeconds(30); } },
    { "vornstbapi_setInitialSpeed", INITIALIZING, [](VornStbApi& a, Outputs&) { return a.SetInitialSpeed(512); } },
    { "vornstbapi_setAspectRatio", ANY, [](VornStbApi& a, Outputs&) { return a.SetAspectRatio(2); } },
    { "vornstbapi_getAspectRatio", ANY, [](VornStbApi& a, Outputs& o) { return a.GetAspectRatio(&o.m_Ints[0]); } },
};
// clang-format on

class LibraryFunctionFailing : public ::testing::TestWithParam<AdapterCall> {};

// Runs once per row and goes through all the library results inside, so one function's failures
// are reported under one test name. The checks are EXPECTs: a wrong mapping for 1000 does not keep
// 1001 and 42 from being tried.
TEST_P(LibraryFunctionFailing, GivesTheMappedResultAtOnceAndLeavesTheOutputsAlone)
{
    const AdapterCall& row = GetParam();
    VirtualTime time;
    FakePlayer& player = FakePlayer::Get();
    for (const LibraryResult& result : LIBRARY_RESULTS) {
        // Names the pair in each failure message, since the loop otherwise gives no hint which
        // result was injected.
        SCOPED_TRACE(std::string(row.m_Function) + " returning " + std::to_string(result.m_Library));
        // Has to precede the two setters, because it clears injected results. It also starts the
        // call count afresh, without which the second round could not expect 1 again.
        player.Reset();
        player.SetState(row.m_State);
        player.SetResult(row.m_Function, result.m_Library);
        // The count runs on across the rounds, so the check below needs the value from just before
        // this call.
        const int sleepsBefore = time.SleepCount();
        Outputs outputs = Sentinels();

        // The adapter is a singleton shared by all rounds and tests; the player, not the adapter,
        // is what gets reset between them.
        EXPECT_EQ(result.m_Adapter, row.m_Call(*VornStbApi::GetInstance(), outputs));
        // One call means that the adapter neither refused by itself nor tried again after the
        // failure.
        EXPECT_EQ(1, player.CallCount(row.m_Function));
        EXPECT_TRUE(outputs == Sentinels());
        // An operation such as play or stop waits for the player to change state when it is
        // accepted. After a refusal that change never comes, so even one sleep would mean that the
        // adapter waits for nothing.
        EXPECT_EQ(sleepsBefore, time.SleepCount());
    }
}

// The generator names each test after its function, so that a single one can be picked with a
// filter; the default names would be bare indices.
INSTANTIATE_TEST_SUITE_P(EveryFunction, LibraryFunctionFailing, ::testing::ValuesIn(ADAPTER_CALLS),
    [](const ::testing::TestParamInfo<AdapterCall>& info) { return std::string(info.param.m_Function); });

// Gives the registration a callback that is not null. It has nothing to do, as the refused
// registrations must not lead to reports.
void IgnoreReport(vornstbapi_playbackState, vornstbapi_playbackState, vornstbapi_playbackEvent)
{
}

// Whatever the library's value, a refused registration is 4 and leaves the
// adapter as it was: the next registration asks the library again.
TEST(RegistrationRefused, GivesFailedAndStartsNoDispatchThread)
{
    FakePlayer& player = FakePlayer::Get();
    VornStbApi& adapter = *VornStbApi::GetInstance();
    // Uses m_Library alone: the mapped value does not apply here. A library result of 1, which
    // other operations return as 1, must come back as 4.
    for (const LibraryResult& result : LIBRARY_RESULTS) {
        SCOPED_TRACE("registration refused with " + std::to_string(result.m_Library));
        player.Reset();
        player.SetResult("vornstbapi_setPlaybackEventCallback", result.m_Library);

        EXPECT_EQ(4, adapter.SetPlaybackEventCallback(IgnoreReport));
        // The second attempt would give another result, or make no library call, if the first had
        // left the adapter believing it was registered.
        EXPECT_EQ(4, adapter.SetPlaybackEventCallback(IgnoreReport));
        // Compares the complete call log, so an extra call, such as one that undoes the
        // registration, fails the test too.
        EXPECT_EQ(std::vector<std::string>({ "vornstbapi_setPlaybackEventCallback(callback)",
                      "vornstbapi_setPlaybackEventCallback(callback)" }),
            player.Calls());
        EXPECT_EQ(nullptr, player.Callback());
        // Removing the callback must succeed although the injected refusal is still in force. It
        // comes after the log was compared, so a library call made here would not disturb that
        // check.
        EXPECT_EQ(0, adapter.SetPlaybackEventCallback(nullptr));
    }
}

} // namespace
