// SPDX-License-Identifier: MIT
#include "AdapterTest.h"

#include <cctype>
#include <set>

#include "stb/VornFsmStateChecker.h"
#include "stb/VornResultCodes.h"
#include "stb/VornStateMasks.h"

namespace {

// The player states a check is tried against: 0 and 9 lie outside 1 to 8.
const int LOWEST_STATE_TRIED = 0;
const int HIGHEST_STATE_TRIED = 9;

// The states in which the operations of one row call the library. A row
// that reads no state calls it in every state, also when reads fail.
struct MaskRow {
    std::set<int> states;
    // Whether the adapter asks for the player state before the operation. If true, states must not
    // be empty, because MapsTheLibraryResult takes its first element.
    bool readsState;

    bool Allows(int state) const
    {
        // The flag is tested first because rows that read no state have an empty set, which would
        // otherwise refuse everything.
        return !readsState || states.count(state) > 0;
    }
};

// These rows must stay above OPERATIONS: its entries copy them during static initialization, which
// follows the order of definition within a file.
const MaskRow MEDIA_OPEN { { INITIALIZING, PLAYING, PAUSED, SEEKING, BUFFERING }, true };
const MaskRow ANY_STATE { {}, false };
const MaskRow PLAYING_ONLY { { PLAYING }, true };
const MaskRow POSITIONED { { PLAYING, PAUSED, SEEKING }, true };
const MaskRow NOT_STARTED { { STOPPED, INITIALIZING }, true };
// Holds the same values as ANY_STATE, so the tests expect the same of both rows: no state read,
// and a library call whatever the state.
const MaskRow UNCHECKED { {}, false };

// Preset out-values that neither the fake nor the adapter would write.
const int UNTOUCHED = -7;
const vornstbapi_playbackState UNTOUCHED_STATE = static_cast<vornstbapi_playbackState>(15);
// This and the two arrays below serve by their addresses. Written compares pointers, not contents,
// and the addresses must be the same for every Outs object.
char g_UntouchedText[] = "untouched";
vornstbapi_audioTrack g_UntouchedAudio[1];
vornstbapi_subtitleTrack g_UntouchedSubtitles[1];

// What the fake writes through the n-th int out-parameter of a getter.
const int FIRST_OUT_VALUE = 101;

// Every out-parameter an operation can be given.
struct Outs {
    int ints[4] = { UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED };
    int count = UNTOUCHED;
    char* text = g_UntouchedText;
    vornstbapi_audioTrack* audioTracks = g_UntouchedAudio;
    vornstbapi_subtitleTrack* subtitleTracks = g_UntouchedSubtitles;
    vornstbapi_playbackState state = UNTOUCHED_STATE;

    // Counts the members that differ from a freshly preset Outs; each comparison adds 0 or 1.
    // After GetWindowRect the four ints hold 101 to 104, giving 4. After GetAudioTracksDescription
    // the pointer and the count differ, giving 2. A value equal to its preset would go uncounted,
    // hence the unusual presets.
    int Written() const
    {
        const Outs untouched;
        int written = 0;
        for (int i = 0; i < 4; ++i) {
            written += ints[i] != untouched.ints[i];
        }
        return written + (count != untouched.count) + (text != untouched.text) + (audioTracks != untouched.audioTracks)
            + (subtitleTracks != untouched.subtitleTracks) + (state != untouched.state);
    }
};

// One row of the operation table: how to run an adapter method and what the fake must see of it.
// The arguments inside run and those in call have to agree, since the log is compared as text.
struct Operation {
    // The library call it makes, as the fake logs it.
    std::string call;
    MaskRow row;
    // Out-parameters that a successful call writes.
    int outs;
    // A plain function pointer, so the lambdas in the table must not capture anything. What they
    // write goes through the Outs argument.
    int (*run)(VornStbApi&, Outs&);
};

// Turns a logged call into a test name: "vornstbapi_setVolume(41)" is cut to "setVolume" and
// becomes "SetVolume". The call must begin with the library prefix, which is removed by length and
// not checked. Dropping the arguments also removes characters that GoogleTest does not accept in
// names, and it means that two rows for one function would clash.
std::string OperationName(const std::string& call)
{
    std::string name = FunctionOf(call).substr(std::string("vornstbapi_").size());
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// GoogleTest finds this by argument-dependent lookup and prints the call in failure messages
// instead of the bytes of the struct.
void PrintTo(const Operation& operation, std::ostream* out)
{
    *out << operation.call;
}

// clang-format off
const Operation OPERATIONS[] = {
    { "vornstbapi_disableSubtitleTrack()", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.DisableSubtitleTrack(); } },
    { "vornstbapi_getSubtitleTracksDescription()", MEDIA_OPEN, 2, [](VornStbApi& a, Outs& o) { return a.GetSubtitleTracksDescription(&o.subtitleTracks, &o.count); } },
    { "vornstbapi_setSubtitleTrack(3)", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.SetSubtitleTrack(3); } },
    { "vornstbapi_getSubtitleTrack()", MEDIA_OPEN, 1, [](VornStbApi& a, Outs& o) { return a.GetSubtitleTrack(&o.ints[0]); } },
    { "vornstbapi_setDefaultAudioLanguage(\"fr\")", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.SetDefaultAudioLanguage("fr"); } },
    { "vornstbapi_getDefaultAudioLanguage()", MEDIA_OPEN, 1, [](VornStbApi& a, Outs& o) { return a.GetDefaultAudioLanguage(&o.text); } },
    { "vornstbapi_setDigitalAudioOutput(2)", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.SetDigitalAudioOutput(2); } },
    { "vornstbapi_getDigitalAudioOutput()", MEDIA_OPEN, 1, [](VornStbApi& a, Outs& o) { return a.GetDigitalAudioOutput(&o.ints[0]); } },
    { "vornstbapi_getAudioTracksDescription()", MEDIA_OPEN, 2, [](VornStbApi& a, Outs& o) { return a.GetAudioTracksDescription(&o.audioTracks, &o.count); } },
    { "vornstbapi_setAudioTrack(4)", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.SetAudioTrack(4); } },
    { "vornstbapi_getAudioTrack()", MEDIA_OPEN, 1, [](VornStbApi& a, Outs& o) { return a.GetAudioTrack(&o.ints[0]); } },
    { "vornstbapi_disableMute()", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.DisableMute(); } },
    { "vornstbapi_enableMute()", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.EnableMute(); } },
    { "vornstbapi_isMuteEnabled()", MEDIA_OPEN, 1, [](VornStbApi& a, Outs& o) { return a.IsMuteEnabled(&o.ints[0]); } },
    { "vornstbapi_setVolume(41)", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.SetVolume(41); } },
    { "vornstbapi_getVolume()", MEDIA_OPEN, 1, [](VornStbApi& a, Outs& o) { return a.GetVolume(&o.ints[0]); } },
    { "vornstbapi_setVideoZoom(5)", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.SetVideoZoom(5); } },
    { "vornstbapi_getVideoZoom()", MEDIA_OPEN, 1, [](VornStbApi& a, Outs& o) { return a.GetVideoZoom(&o.ints[0]); } },
    { "vornstbapi_setClipRect(11, 12, 13, 14)", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.SetClipRect(11, 12, 13, 14); } },
    { "vornstbapi_getClipRect()", MEDIA_OPEN, 4, [](VornStbApi& a, Outs& o) { return a.GetClipRect(&o.ints[0], &o.ints[1], &o.ints[2], &o.ints[3]); } },
    { "vornstbapi_setWindowRect(21, 22, 23, 24)", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.SetWindowRect(21, 22, 23, 24); } },
    { "vornstbapi_getWindowRect()", MEDIA_OPEN, 4, [](VornStbApi& a, Outs& o) { return a.GetWindowRect(&o.ints[0], &o.ints[1], &o.ints[2], &o.ints[3]); } },
    { "vornstbapi_enableWindowFullScreen()", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.EnableWindowFullScreen(); } },
    { "vornstbapi_isWindowFullScreen()", MEDIA_OPEN, 1, [](VornStbApi& a, Outs& o) { return a.IsWindowFullScreen(&o.ints[0]); } },
    { "vornstbapi_getPositionInSeconds()", MEDIA_OPEN, 1, [](VornStbApi& a, Outs& o) { return a.GetPositionInSeconds(&o.ints[0]); } },
    { "vornstbapi_setSpeed(6)", MEDIA_OPEN, 0, [](VornStbApi& a, Outs&) { return a.SetSpeed(6); } },
    { "vornstbapi_getSpeed()", MEDIA_OPEN, 1, [](VornStbApi& a, Outs& o) { return a.GetSpeed(&o.ints[0]); } },

    { "vornstbapi_setRcAutoRepeatPeriod(250)", ANY_STATE, 0, [](VornStbApi& a, Outs&) { return a.SetRcAutoRepeatPeriod(250); } },
    { "vornstbapi_getRcAutoRepeatPeriod()", ANY_STATE, 1, [](VornStbApi& a, Outs& o) { return a.GetRcAutoRepeatPeriod(&o.ints[0]); } },
    { "vornstbapi_getVideoSize()", ANY_STATE, 2, [](VornStbApi& a, Outs& o) { return a.GetVideoSize(&o.ints[0], &o.ints[1]); } },
    { "vornstbapi_setColorKey(31, 32, 33)", ANY_STATE, 0, [](VornStbApi& a, Outs&) { return a.SetColorKey(31, 32, 33); } },
    { "vornstbapi_getColorKey()", ANY_STATE, 3, [](VornStbApi& a, Outs& o) { return a.GetColorKey(&o.ints[0], &o.ints[1], &o.ints[2]); } },
    { "vornstbapi_setScreenSize(7)", ANY_STATE, 0, [](VornStbApi& a, Outs&) { return a.SetScreenSize(7); } },
    { "vornstbapi_getScreenSize()", ANY_STATE, 1, [](VornStbApi& a, Outs& o) { return a.GetScreenSize(&o.ints[0]); } },
    { "vornstbapi_setVideoMode(8)", ANY_STATE, 0, [](VornStbApi& a, Outs&) { return a.SetVideoMode(8); } },
    { "vornstbapi_getVideoMode()", ANY_STATE, 1, [](VornStbApi& a, Outs& o) { return a.GetVideoMode(&o.ints[0]); } },
    { "vornstbapi_setVideoConnector(9)", ANY_STATE, 0, [](VornStbApi& a, Outs&) { return a.SetVideoConnector(9); } },
    { "vornstbapi_getVideoConnector()", ANY_STATE, 1, [](VornStbApi& a, Outs& o) { return a.GetVideoConnector(&o.ints[0]); } },
    { "vornstbapi_disableVideoOnTop()", ANY_STATE, 0, [](VornStbApi& a, Outs&) { return a.DisableVideoOnTop(); } },
    { "vornstbapi_enableVideoOnTop()", ANY_STATE, 0, [](VornStbApi& a, Outs&) { return a.EnableVideoOnTop(); } },
    { "vornstbapi_isVideoOnTop()", ANY_STATE, 1, [](VornStbApi& a, Outs& o) { return a.IsVideoOnTop(&o.ints[0]); } },
    { "vornstbapi_disableVideo()", ANY_STATE, 0, [](VornStbApi& a, Outs&) { return a.DisableVideo(); } },
    { "vornstbapi_enableVideo()", ANY_STATE, 0, [](VornStbApi& a, Outs&) { return a.EnableVideo(); } },
    { "vornstbapi_isVideoEnabled()", ANY_STATE, 1, [](VornStbApi& a, Outs& o) { return a.IsVideoEnabled(&o.ints[0]); } },

    { "vornstbapi_setSpeedAndPositionInSeconds(2, 90)", PLAYING_ONLY, 0, [](VornStbApi& a, Outs&) { return a.SetSpeedAndPositionInSeconds(2, 90); } },
    { "vornstbapi_setPositionInSeconds(91)", PLAYING_ONLY, 0, [](VornStbApi& a, Outs&) { return a.SetPositionInSeconds(91); } },
    { "vornstbapi_canPause()", PLAYING_ONLY, 1, [](VornStbApi& a, Outs& o) { return a.CanPause(&o.ints[0]); } },

    { "vornstbapi_getLengthInSeconds()", POSITIONED, 1, [](VornStbApi& a, Outs& o) { return a.GetLengthInSeconds(&o.ints[0]); } },
    { "vornstbapi_hasLength()", POSITIONED, 1, [](VornStbApi& a, Outs& o) { return a.HasLength(&o.ints[0]); } },

    { "vornstbapi_setInitialPositionInSeconds(92)", NOT_STARTED, 0, [](VornStbApi& a, Outs&) { return a.SetInitialPositionInSeconds(92); } },
    { "vornstbapi_setInitialSpeed(3)", NOT_STARTED, 0, [](VornStbApi& a, Outs&) { return a.SetInitialSpeed(3); } },

    { "vornstbapi_getPlaybackState()", UNCHECKED, 1, [](VornStbApi& a, Outs& o) { return a.GetPlaybackState(&o.state); } },
    { "vornstbapi_setAspectRatio(10)", UNCHECKED, 0, [](VornStbApi& a, Outs&) { return a.SetAspectRatio(10); } },
    { "vornstbapi_getAspectRatio()", UNCHECKED, 1, [](VornStbApi& a, Outs& o) { return a.GetAspectRatio(&o.ints[0]); } },
};
// clang-format on

struct ResultMapping {
    int library;
    int result;
};

// Values that look like result codes (5, 6, 8) are library failures too.
const ResultMapping RESULT_MAPPINGS[] = {
    { 0, STB_OK },
    { 1, STB_LIB_ERROR_1 },
    { 2, STB_LIB_ERROR_2 },
    { 3, STB_LIB_ERROR_3 },
    { 1000, STB_FAILED },
    { 1001, STB_LIB_ERROR_1001 },
    { 7, STB_FAILED },
    { -1, STB_FAILED },
    { 5, STB_FAILED },
    { 6, STB_FAILED },
    { 8, STB_FAILED },
    { 999, STB_FAILED },
    { 1002, STB_FAILED },
};

// Failed state reads of a check, and the result that they give.
const ResultMapping FAILED_READS[] = {
    { 3, STB_LIB_ERROR_3 },
    { 1001, STB_LIB_ERROR_1001 },
    { 1000, STB_FAILED },
};

// Runs each test once per row of OPERATIONS. The helpers derive the expected calls and out-values
// from the row, so a new operation needs a table entry and no new test.
class OperationTest : public AdapterTest, public ::testing::WithParamInterface<Operation> {
protected:
    // Puts the player in the given state with every getter's answer prepared. The tests call it
    // for each case of their loops because SetUp runs once per test, and calls logged for one case
    // would spoil the comparison in the next.
    void ScriptPlayer(int state)
    {
        m_Player.Reset();
        m_Player.SetState(state);
        // Four different values, equal to FIRST_OUT_VALUE + i, expose swapped parameters: if
        // GetClipRect exchanged its second and third, ints[1] would hold 103 instead of 102.
        m_Player.SetOutValue(FunctionOf(GetParam().call), { 101, 102, 103, 104 });
        // One entry per list is enough for a description getter to change both its pointer and its
        // count, the latter from -7 to 1.
        m_Player.SetAudioTracks({ vornstbapi_audioTrack { 1, "de" } });
        m_Player.SetSubtitleTracks({ vornstbapi_subtitleTrack { 2, "de" } });
        m_Player.SetDefaultAudioLanguage("de");
    }

    // Singles out GetPlaybackState. Its row says that no check precedes it, yet a failed state
    // read hits it, because that read is its own library call.
    bool IsStateRead() const
    {
        return FunctionOf(GetParam().call) == STATE_READ;
    }

    // The log for one run, in order. For SetVolume(41) it is the state read and then the call when
    // allowed, and the state read alone when refused. Rows that read no state have just the call
    // itself.
    std::vector<std::string> ExpectedCalls(bool called) const
    {
        std::vector<std::string> calls;
        if (GetParam().row.readsState) {
            calls.push_back(std::string(STATE_READ) + "()");
        }
        if (called) {
            calls.push_back(GetParam().call);
        }
        return calls;
    }

    // Only a successful library call writes out-parameters, each in its place.
    void ExpectOuts(const Outs& outs, bool written) const
    {
        // The total shows how many values were written; the loop below shows that each int is
        // either untouched or holds the value meant for its own position. Neither check is enough
        // alone.
        EXPECT_EQ(written ? GetParam().outs : 0, outs.Written());
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(outs.ints[i] == UNTOUCHED || outs.ints[i] == FIRST_OUT_VALUE + i)
                << "int out-parameter " << i << " holds " << outs.ints[i];
        }
    }
};

TEST_P(OperationTest, CallsTheLibraryOnlyInTheStatesOfItsRow)
{
    const Operation& operation = GetParam();
    for (int state = LOWEST_STATE_TRIED; state <= HIGHEST_STATE_TRIED; ++state) {
        SCOPED_TRACE("player state " + std::to_string(state));
        ScriptPlayer(state);
        Outs outs;
        const bool called = operation.row.Allows(state);

        // A refused state gives STB_INVALID_STATE, while the log still shows the read that led to
        // the refusal.
        EXPECT_EQ(called ? STB_OK : STB_INVALID_STATE, operation.run(Adapter(), outs));
        EXPECT_EQ(ExpectedCalls(called), m_Player.Calls());
        ExpectOuts(outs, called);
    }
}

// GetPlaybackState is itself the state read, so its own result is the
// failed read's.
TEST_P(OperationTest, FailedStateReadStopsOnlyCheckedOperations)
{
    const Operation& operation = GetParam();
    const bool checked = operation.row.readsState;
    for (const ResultMapping& read : FAILED_READS) {
        SCOPED_TRACE("state read returns " + std::to_string(read.library));
        // Playing is allowed by every checked row except NOT_STARTED. There it shows that the
        // failed read's result comes first, since the state itself would have given
        // STB_INVALID_STATE.
        ScriptPlayer(PLAYING);
        m_Player.FailStateReads(read.library);
        Outs outs;

        // The condition groups as (checked || IsStateRead()). Other unchecked operations do not
        // notice the failing reads and return STB_OK.
        EXPECT_EQ(checked || IsStateRead() ? read.result : STB_OK, operation.run(Adapter(), outs));
        // Checked operations stop after the read. GetPlaybackState counts as called although it
        // fails, because the attempt is logged, but the next line expects no out-value from it.
        EXPECT_EQ(ExpectedCalls(!checked), m_Player.Calls());
        ExpectOuts(outs, !checked && !IsStateRead());
    }
}

TEST_P(OperationTest, MapsTheLibraryResult)
{
    const Operation& operation = GetParam();
    // The state must let a checked operation through, or the library's result would not be
    // reached. The set is ordered, so begin() is its lowest state. Rows without a check take
    // STOPPED, which has no effect on them.
    const int allowedState = operation.row.readsState ? *operation.row.states.begin() : STOPPED;
    for (const ResultMapping& mapping : RESULT_MAPPINGS) {
        ScriptPlayer(allowedState);
        // For GetPlaybackState this sets the result of the state read itself, so the same table
        // holds for it.
        m_Player.SetResult(FunctionOf(operation.call), mapping.library);
        Outs outs;

        EXPECT_EQ(mapping.result, operation.run(Adapter(), outs)) << "library returned " << mapping.library;
    }
}

// Names come from the operation, not its index, as in
// AllOperations/OperationTest.MapsTheLibraryResult/SetVolume, so one operation can be picked with
// a filter and keeps its name when rows are added.
INSTANTIATE_TEST_SUITE_P(AllOperations, OperationTest, ::testing::ValuesIn(OPERATIONS),
    [](const ::testing::TestParamInfo<Operation>& info) { return OperationName(info.param.call); });

// States 1 to 8 map to 1 << state: 3 gives 0x8 and 8 gives 0x100. Anything else must give 0x10000.
// The outer cases catch a shift without a range check, which would turn 0 into 0x1 and 9 into
// 0x200 and is undefined for -1 and, with a 32-bit int, for 32. For 16 the bare shift happens to
// give the same value.
TEST(StateToMaskTest, GivesOneBitPerStateAndUnknownOutsideOneToEight)
{
    const struct {
        int state;
        int mask;
    } cases[] = {
        { 1, 0x2 },
        { 2, 0x4 },
        { 3, 0x8 },
        { 4, 0x10 },
        { 5, 0x20 },
        { 6, 0x40 },
        { 7, 0x80 },
        { 8, 0x100 },
        { 0, 0x10000 },
        { 9, 0x10000 },
        { -1, 0x10000 },
        { 16, 0x10000 },
        { 31, 0x10000 },
        { 32, 0x10000 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.mask, StateToMask(c.state)) << "state " << c.state;
    }
}

using StateCheckerTest = AdapterTest;

TEST_F(StateCheckerTest, MaskZeroFailsWithoutReading)
{
    // A running player, so that the failure below comes from the mask and not from the state.
    m_Player.SetState(PLAYING);
    VornFsmStateChecker checker(STATE_MASK_NONE);

    EXPECT_TRUE(checker.IsCheckFail());
    EXPECT_EQ(STB_INVALID_STATE, checker.GetRc());
    EXPECT_EQ(0, StateReads());
}

// A second read would see playing.
TEST_F(StateCheckerTest, AnyPassesWithoutReadingAndReadsOnceWhenAsked)
{
    // The second case makes the read fail: the current state is then unknown, although the check
    // itself has passed.
    const struct {
        int readRc;
        int bit;
    } cases[] = { { 0, STATE_MASK_PAUSED }, { 1000, STATE_MASK_UNKNOWN } };
    for (const auto& c : cases) {
        SCOPED_TRACE("state read returns " + std::to_string(c.readRc));
        // Also clears the call count, so the expected numbers of reads hold for each case
        // separately.
        m_Player.Reset();
        m_Player.QueueStates({ PAUSED, PLAYING });
        m_Player.FailStateReads(c.readRc);
        // Built anew for each case, because a checker keeps the state that it has read.
        VornFsmStateChecker checker(STATE_MASK_ANY);

        EXPECT_FALSE(checker.IsCheckFail());
        EXPECT_EQ(STB_OK, checker.GetRc());
        EXPECT_EQ(0, StateReads());
        EXPECT_EQ(c.bit, checker.GetCurrentFsmState());
        // The repeated question must be answered from the first read. This holds after a failed
        // read too: it is not tried again, and the count stays at 1.
        EXPECT_EQ(c.bit, checker.GetCurrentFsmState());
        EXPECT_EQ(1, StateReads());
    }
}

TEST_F(StateCheckerTest, CurrentStateIsTheOneTheCheckRead)
{
    m_Player.QueueStates({ PAUSED, PLAYING });
    // Both queued states satisfy the mask, so passing alone does not tell which one was read. The
    // cast is needed because combining the enumerators gives an int.
    VornFsmStateChecker checker(static_cast<VornStateMasks>(STATE_MASK_PLAYING | STATE_MASK_PAUSED));

    EXPECT_FALSE(checker.IsCheckFail());
    // Playing here would mean that the checker had read again after its check.
    EXPECT_EQ(STATE_MASK_PAUSED, checker.GetCurrentFsmState());
    EXPECT_EQ(1, StateReads());
}

} // namespace
