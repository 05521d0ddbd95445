// SPDX-License-Identifier: MIT
// The entry points and the backend table, as the browser reaches them: the
// exported functions and the functions that VideoInitialize puts in the
// table.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BackendTest.h"
#include "RecordingBrowser.h"
#include "StderrCapture.h"
#include "TestElement.h"

namespace {

// These signatures are compared as text with captured stderr. If the signature that the backend
// logs changes, the constant here must change with it or the exact comparisons below fail.
const char* const CAN_PLAY_TYPE = "int VideoCanPlayType(const char*, int, const char**)";
const char* const SUPPORTED_MIMETYPE = "bool SupportedMimetype(const char*)";
const char* const INITIALIZE = "int VideoInitialize(BrowserVideoFuncs*, VideoBackendFuncs*)";
const char* const GET_PLUGIN_INSTANCE = "PluginInstance* g_get_plugin_instance(OVB_t*)";
const char* const NEW = "int g_new(OVB_t*, int, char**, char**, int)";
const char* const DESTROY = "int g_destroy(OVB_t*)";
const char* const ARGUMENT_BANNER = "*****************************************************************\n";
// Fill byte for a table before VideoInitialize sees it. A slot that is skipped then holds 0xAB in
// every byte, which tells it apart both from a slot set to null and from one that was filled.
const unsigned char UNTOUCHED = 0xAB;

// Built during static initialisation, so BackendTest::Line must not depend on a namespace-scope
// object of another source file that is itself set up at run time. GET_PLUGIN_INSTANCE is a
// constant pointer and is ready by then.
const std::string NO_INSTANCE = BackendTest::Line("[ERROR]", GET_PLUGIN_INSTANCE, ": plugin_instance = NULL");

// The message is given with its leading ": ", because Line gets it as it stands; the codec lines
// add a tab after that.
std::string CanPlay(const std::string& message)
{
    return BackendTest::Line("[INFO]", CAN_PLAY_TYPE, message);
}

std::string Supported(const std::string& type)
{
    return BackendTest::Line("[DEBUG]", SUPPORTED_MIMETYPE, ": '" + type + "'");
}

// The seventeen function slots of the table, in order.
std::vector<const void*> FunctionSlots(const VideoBackendFuncs& table)
{
    // The slots have different signatures, so they are cast to one pointer type to be compared in
    // a loop. The position in this list is the slot number that a failure prints, so a new slot
    // belongs at its place in the table, and the count in ExpectFilled must follow.
    return { reinterpret_cast<const void*>(table.new_instance), reinterpret_cast<const void*>(table.destroy),
        reinterpret_cast<const void*>(table.play), reinterpret_cast<const void*>(table.pause),
        reinterpret_cast<const void*>(table.inert_ok_a), reinterpret_cast<const void*>(table.inert_ok_b),
        reinterpret_cast<const void*>(table.get_position), reinterpret_cast<const void*>(table.set_position),
        reinterpret_cast<const void*>(table.get_duration), reinterpret_cast<const void*>(table.zero_outputs),
        reinterpret_cast<const void*>(table.set_display_rect), reinterpret_cast<const void*>(table.set_volume),
        reinterpret_cast<const void*>(table.set_playback_rate), reinterpret_cast<const void*>(table.inert_fail_a),
        reinterpret_cast<const void*>(table.inert_fail_b), reinterpret_cast<const void*>(table.inert_fail_c),
        reinterpret_cast<const void*>(table.inert_ok_c) };
}

// Gives a table whose bytes, version and size included, all hold the fill byte. The memset relies
// on the table being a plain record of numbers and function pointers.
VideoBackendFuncs UntouchedTable()
{
    VideoBackendFuncs table;
    std::memset(&table, UNTOUCHED, sizeof(table));
    return table;
}

// Used after accepted and refused calls alike, since a version mismatch still fills the table. It
// therefore says nothing about whether the controller was started.
void ExpectFilled(const VideoBackendFuncs& table)
{
    EXPECT_EQ(0x0103, table.version);
    EXPECT_EQ(static_cast<int>(sizeof(VideoBackendFuncs)), table.size);
    // A second table that VideoInitialize has not seen shows what each slot would hold if nobody
    // had written it. A filled slot must differ from that as well as from null.
    const VideoBackendFuncs untouched = UntouchedTable();
    const std::vector<const void*> unset = FunctionSlots(untouched);
    const std::vector<const void*> slots = FunctionSlots(table);
    // A failed ASSERT here leaves only this helper; the test that called it goes on.
    ASSERT_EQ(17u, slots.size());
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        EXPECT_NE(nullptr, slots[slot]) << "slot " << slot + 1;
        EXPECT_NE(unset[slot], slots[slot]) << "slot " << slot + 1;
    }
}

class VideoBackendTest : public BackendTest {};

// ---- Media types -------------------------------------------------------

struct MediaTypeCase {
    const char* type;
    // 0 is the answer yes and -1 the answer no, so the result must not be read as a truth value.
    int result;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the row in a failure. The
// quotes keep the row with the empty type visible.
void PrintTo(const MediaTypeCase& row, std::ostream* out)
{
    *out << "'" << row.type << "'";
}

class MediaTypeTest : public BackendTest, public ::testing::WithParamInterface<MediaTypeCase> {};

// The whole captured text is compared, so an extra, missing or reordered line fails as surely as a
// wrong answer. The match runs one way only: "video/mp4v" begins with a listed type and gets 0,
// while "video/mpe" is merely the start of "video/mpeg" and gets -1.
TEST_P(MediaTypeTest, AnswersFromTheListOfFive)
{
    const MediaTypeCase& row = GetParam();
    StderrCapture capture;
    EXPECT_EQ(row.result, VideoCanPlayType(row.type, 0, nullptr));
    const std::string type = row.type;
    EXPECT_EQ(CanPlay(": type '" + type + "', 0 codecs:") + Supported(type)
            + CanPlay(row.result == 0 ? ": yes" : ": no"),
        capture.Text());
}

// The first four types match any type that begins with them; audio/mp3
// must be given exactly; comparisons are case-sensitive.
INSTANTIATE_TEST_SUITE_P(Types, MediaTypeTest,
    ::testing::Values(MediaTypeCase { "video/mp4", 0 }, MediaTypeCase { "video/mp4v", 0 },
        MediaTypeCase { "video/mp45", 0 }, MediaTypeCase { "audio/mp3", 0 }, MediaTypeCase { "video/avi", 0 },
        MediaTypeCase { "video/mpg", 0 }, MediaTypeCase { "video/mpeg", 0 }, MediaTypeCase { "audio/mp3x", -1 },
        MediaTypeCase { "video/av", -1 }, MediaTypeCase { "video/mpe", -1 }, MediaTypeCase { "VIDEO/MP4", -1 },
        MediaTypeCase { "video/ogg", -1 }, MediaTypeCase { "audio/mp", -1 }, MediaTypeCase { "", -1 }));

struct CodecCase {
    const char* name;
    const char* type;
    // Passed on as it is and not tied to the size of codecs: one row gives -1 with one codec,
    // another gives 2 with a null array.
    int count;
    std::vector<const char*> codecs;
    // A flag of its own, because data() of an empty vector may or may not be null. With it the row
    // is certain to pass a null pointer.
    bool nullArray;
    int result;
    // The complete expected stderr output, in order: the type line, the codec lines, the look-up
    // of the type, the answer.
    std::string text;
};

void PrintTo(const CodecCase& row, std::ostream* out)
{
    *out << row.name;
}

class CodecTest : public BackendTest, public ::testing::WithParamInterface<CodecCase> {};

// Codecs are only logged; a null type or codec string is shown as
// "(null)", a null codec array logs no codecs.
TEST_P(CodecTest, LogsEachCodecAndAnswersByTheTypeAlone)
{
    const CodecCase& row = GetParam();
    // The row is const, and data() of a const vector would not convert to the const char** that
    // VideoCanPlayType takes, hence the copy.
    std::vector<const char*> codecs = row.codecs;
    StderrCapture capture;
    EXPECT_EQ(row.result, VideoCanPlayType(row.type, row.count, row.nullArray ? nullptr : codecs.data()));
    EXPECT_EQ(row.text, capture.Text());
}

// In NegativeCount the -1 is printed as given and no codec line follows, although the array holds
// "avc1". NullCodecArray likewise prints the count 2 and no codec lines. In NullType the codec is
// still logged before the answer no, so a null type does not cut the output short.
INSTANTIATE_TEST_SUITE_P(Codecs, CodecTest,
    ::testing::Values(CodecCase { "TwoCodecs", "audio/mp3", 2, { "mp4a.40.2", "avc1" }, false, 0,
                          CanPlay(": type 'audio/mp3', 2 codecs:") + CanPlay(": \t'mp4a.40.2'") + CanPlay(": \t'avc1'")
                              + Supported("audio/mp3") + CanPlay(": yes") },
        CodecCase { "CodecsOfAnUnsupportedType", "video/ogg", 1, { "theora" }, false, -1,
            CanPlay(": type 'video/ogg', 1 codecs:") + CanPlay(": \t'theora'") + Supported("video/ogg")
                + CanPlay(": no") },
        CodecCase { "NullCodecString", "video/mp4", 2, { nullptr, "avc1" }, false, 0,
            CanPlay(": type 'video/mp4', 2 codecs:") + CanPlay(": \t'(null)'") + CanPlay(": \t'avc1'")
                + Supported("video/mp4") + CanPlay(": yes") },
        CodecCase { "NullCodecArray", "video/mp4", 2, {}, true, 0,
            CanPlay(": type 'video/mp4', 2 codecs:") + Supported("video/mp4") + CanPlay(": yes") },
        CodecCase { "NegativeCount", "video/mp4", -1, { "avc1" }, false, 0,
            CanPlay(": type 'video/mp4', -1 codecs:") + Supported("video/mp4") + CanPlay(": yes") },
        CodecCase { "NullType", nullptr, 1, { "avc1" }, false, -1,
            CanPlay(": type '(null)', 1 codecs:") + CanPlay(": \t'avc1'") + Supported("(null)") + CanPlay(": no") }));

// One capture spans the three calls, so a line written for the empty or the null URL would fail
// the test just as one for the real URL would.
TEST_F(VideoBackendTest, CanPlayUrlAnswersYesToAnyUrlAndWritesNothing)
{
    StderrCapture capture;
    EXPECT_EQ(0, VideoCanPlayUrl("http://media/clip.mp4"));
    EXPECT_EQ(0, VideoCanPlayUrl(""));
    EXPECT_EQ(0, VideoCanPlayUrl(nullptr));
    EXPECT_EQ("", capture.Text());
}

// ---- VideoInitialize ---------------------------------------------------

TEST_F(VideoBackendTest, InitializeFillsTheTableSetsTheColourKeyAndStartsTheController)
{
    // The order matters: shutting down first makes the VideoInitialize below start the controller
    // anew, and clearing the calls afterwards drops whatever the player recorded up to then. The
    // calls checked below can then only come from that one VideoInitialize.
    VideoShutdown();
    Player().ClearCalls();
    VideoBackendFuncs table = UntouchedTable();
    EXPECT_EQ(0, VideoInitialize(&m_Browser, &table));
    ExpectFilled(table);
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_setColorKey(8, 8, 16)" }),
        Player().CallsTo("vornstbapi_setColorKey"));
    // The list must hold exactly one entry, so registering the callback twice would fail as well
    // as not registering it.
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_setPlaybackEventCallback(callback)" }),
        Player().CallsTo("vornstbapi_setPlaybackEventCallback"));
    // The recorded call shows that a callback was registered; this shows that it is still in place
    // when VideoInitialize returns.
    EXPECT_NE(nullptr, Player().Callback());
}

TEST_F(VideoBackendTest, InitializeSucceedsWhenThePlayerRefusesTheColourKey)
{
    // The player's refusal is not passed on: the browser still gets 0 and a full table. A change
    // that returned early on this result would break the expectations below.
    Player().SetResult("vornstbapi_setColorKey", 1001);
    VideoBackendFuncs table = UntouchedTable();
    EXPECT_EQ(0, VideoInitialize(&m_Browser, &table));
    ExpectFilled(table);
}

class VersionMismatchTest : public BackendTest, public ::testing::WithParamInterface<int> {};

// The whole version is compared, minor number included; the table is
// filled all the same, but nothing is started.
TEST_P(VersionMismatchTest, RefusesButFillsTheTable)
{
    const int version = GetParam();
    BrowserVideoFuncs browser = RecordingBrowser::Record(version);
    // Set by hand so that the "Sizes: 12" in the expected text can be traced to this field of the
    // browser's record.
    browser.size = 12;
    VideoBackendFuncs table = UntouchedTable();
    // Drops the calls recorded before this point. Without it an earlier colour key call could make
    // the last check of this test fail.
    Player().ClearCalls();
    StderrCapture capture;
    EXPECT_EQ(-1, VideoInitialize(&browser, &table));
    ExpectFilled(table);
    // The major number is in the bits above the low byte and the minor number in the low byte:
    // 0x0203 gives 2 and 3, printed as "2.3", and 0 gives "0.0". The backend's own 0x0103 is the
    // "1.3" in the expected text.
    const std::string browserVersion = std::to_string(version >> 8) + "." + std::to_string(version & 0xFF);
    EXPECT_EQ(Line("[DEBUG]", INITIALIZE, ": ")
            + Line("[DEBUG]", INITIALIZE, ": Version used in browser: " + browserVersion)
            + Line("[DEBUG]", INITIALIZE, ": Sizes: 12 " + std::to_string(sizeof(VideoBackendFuncs)))
            + Line("[DEBUG]", INITIALIZE, ": Version used by backend: 1.3")
            + Line("[ERROR]", INITIALIZE, ": Different versions, bailing out"),
        capture.Text());
    EXPECT_FALSE(Player().WasCalled("vornstbapi_setColorKey"));
}

// 0x0102 and 0x0104 miss 0x0103 by one minor number on either side, 0x0203 and 0x0003 by the major
// number alone, and 0 by both. A newer browser is thus refused just like an older one.
INSTANTIATE_TEST_SUITE_P(Versions, VersionMismatchTest, ::testing::Values(0x0102, 0x0104, 0x0203, 0x0003, 0));

// A global because notify_event is a plain function pointer, so the replacement function has no
// object in which to keep a count. The test resets it, since it runs once for each row.
int g_otherNotifications = 0;

int OtherBrowserNotify(OVB_t*, OVB_Event)
{
    ++g_otherNotifications;
    return 0;
}

struct NullRecordCase {
    const char* name;
    // True passes a null browser record with a real table, false a real record with a null table,
    // so exactly one of the two pointers is null in either row.
    bool nullBrowser;
};

void PrintTo(const NullRecordCase& row, std::ostream* out)
{
    *out << row.name;
}

class NullRecordTest : public BackendTest, public ::testing::WithParamInterface<NullRecordCase> {};

// Nothing is copied or filled: the table keeps its bytes, and the
// browser's record is not taken over (events still reach the record given
// to the last successful VideoInitialize).
TEST_P(NullRecordTest, RefusesAndLeavesEverythingAsItWas)
{
    BrowserVideoFuncs other = RecordingBrowser::Record();
    // This makes the record recognisable: if VideoInitialize took it over despite refusing, the
    // event of the element made below would be counted here and be absent from RecordingBrowser.
    other.notify_event = &OtherBrowserNotify;
    g_otherNotifications = 0;
    VideoBackendFuncs table = UntouchedTable();
    const VideoBackendFuncs before = table;
    {
        StderrCapture capture;
        EXPECT_EQ(-1,
            VideoInitialize(GetParam().nullBrowser ? nullptr : &other, GetParam().nullBrowser ? &table : nullptr));
        EXPECT_EQ(Line("[DEBUG]", INITIALIZE, ": ") + Line("[ERROR]", INITIALIZE, ": nsTable or backendFuncs == NULL"),
            capture.Text());
    }
    // This has weight in the row with the null browser record, where the function is handed this
    // table. In the other row it gets a null pointer instead, and the event check below carries
    // the test.
    EXPECT_EQ(0, std::memcmp(&before, &table, sizeof(table)));
    // Made through m_Table, not through the local table, which still holds only fill bytes and
    // must not be called. Creating an element already raises "video resize", so no playback is
    // needed to see which record gets the events.
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    EXPECT_EQ(0, g_otherNotifications);
    EXPECT_EQ(std::vector<int>({ OVB_EVENT_VIDEO_RESIZE }), RecordingBrowser::TypesFor(element.Handle()));
}

INSTANTIATE_TEST_SUITE_P(Records, NullRecordTest,
    ::testing::Values(NullRecordCase { "NullBrowserRecord", true }, NullRecordCase { "NullBackendTable", false }));

// ---- Inert functions ---------------------------------------------------

struct InertCase {
    const char* name;
    // Takes the handle as a parameter so that the same call can be made with a null handle and
    // then with a live element.
    std::function<int(const VideoBackendFuncs&, OVB_t*)> call;
    int result;
};

void PrintTo(const InertCase& row, std::ostream* out)
{
    *out << row.name;
}

class InertFunctionTest : public BackendTest, public ::testing::WithParamInterface<InertCase> {};

// They use neither the handle nor their arguments, so a null handle, an
// element or junk arguments make no difference, and they write nothing.
TEST_P(InertFunctionTest, AnswersItsFixedResultAndWritesNothing)
{
    // The element is made before the capture starts, because g_new writes lines of its own and the
    // capture must stay empty.
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    StderrCapture capture;
    EXPECT_EQ(GetParam().result, GetParam().call(m_Table, nullptr));
    EXPECT_EQ(GetParam().result, GetParam().call(m_Table, element.Handle()));
    EXPECT_EQ("", capture.Text());
}

// Not null, yet no usable address: a function that began to read or write through its argument
// would most likely crash here and not pass unnoticed.
void* const JUNK = reinterpret_cast<void*>(0x1);

INSTANTIATE_TEST_SUITE_P(Functions, InertFunctionTest,
    ::testing::Values(InertCase { "InertOkA",
                          [](const VideoBackendFuncs& t, OVB_t* h) { return t.inert_ok_a(h, JUNK, nullptr, JUNK); },
                          0 },
        InertCase { "InertOkB", [](const VideoBackendFuncs& t, OVB_t* h) { return t.inert_ok_b(h, JUNK, nullptr); },
            0 },
        InertCase { "InertOkC", [](const VideoBackendFuncs& t, OVB_t* h) { return t.inert_ok_c(h, -1); }, 0 },
        InertCase { "InertFailA",
            [](const VideoBackendFuncs& t, OVB_t* h) { return t.inert_fail_a(h, JUNK, nullptr, JUNK); }, -1 },
        InertCase { "InertFailB",
            [](const VideoBackendFuncs& t, OVB_t* h) { return t.inert_fail_b(h, JUNK, nullptr, JUNK); }, -1 },
        InertCase { "InertFailC",
            [](const VideoBackendFuncs& t, OVB_t* h) { return t.inert_fail_c(h, JUNK, nullptr, JUNK); }, -1 }));

// Every output that is given is zeroed; the call succeeds only when all
// three are given.
TEST_F(VideoBackendTest, ZeroOutputsZeroesEveryOutputGiven)
{
    // Each bit of the mask withholds one output, so 0 to 7 covers every combination. With 5,
    // binary 101, the first and third are null: only second is set to 0, and the result is -1
    // although that output was served.
    for (int missing = 0; missing < 8; ++missing) {
        SCOPED_TRACE("null outputs mask " + std::to_string(missing));
        // None of the start values is 0, so a 0 found afterwards must have been written by the
        // call.
        int32_t first = -1;
        int32_t second = INT_MAX;
        int64_t third = -1;
        // The handle is null in every round and mask 0 still expects success, so this function
        // must not start to require an instance.
        const int result = m_Table.zero_outputs(nullptr, (missing & 1) != 0 ? nullptr : &first,
            (missing & 2) != 0 ? nullptr : &second, (missing & 4) != 0 ? nullptr : &third);
        EXPECT_EQ(missing == 0 ? 0 : -1, result);
        EXPECT_EQ((missing & 1) != 0 ? -1 : 0, first);
        EXPECT_EQ((missing & 2) != 0 ? INT_MAX : 0, second);
        EXPECT_EQ((missing & 4) != 0 ? -1 : 0, third);
    }
}

// ---- Forwarding functions without an instance ------------------------

struct ForwardingCase {
    const char* name;
    std::function<int(const VideoBackendFuncs&, OVB_t*)> call;
    // The entry line written before the look-up, "" for none.
    std::function<std::string(OVB_t*)> entry;
};

void PrintTo(const ForwardingCase& row, std::ostream* out)
{
    *out << row.name;
}

class ForwardingWithoutInstanceTest : public BackendTest, public ::testing::WithParamInterface<ForwardingCase> {};

// A null handle and a handle that holds no instance give the same answer:
// the entry line, the look-up's error line, -1.
TEST_P(ForwardingWithoutInstanceTest, WritesTheEntryAndTheErrorAndFails)
{
    OVB_t empty { nullptr };
    Player().ClearCalls();
    // The cast is needed: a bare nullptr next to &empty would leave the list without a single
    // element type, and the loop would not compile.
    for (OVB_t* handle : { static_cast<OVB_t*>(nullptr), &empty }) {
        SCOPED_TRACE(handle == nullptr ? "null handle" : "empty handle");
        StderrCapture capture;
        EXPECT_EQ(-1, GetParam().call(m_Table, handle));
        EXPECT_EQ(GetParam().entry(handle) + NO_INSTANCE, capture.Text());
    }
    // Checked once after both rounds, so a failed look-up must neither raise an event nor reach
    // the player with either handle. Reads of the player's state are left out of the count.
    EXPECT_TRUE(RecordingBrowser::Events().empty());
    EXPECT_TRUE(Player().CallsExceptStateReads().empty());
}

// For the functions that write nothing before the look-up, whose whole output is then the error
// line.
std::string NoEntry(OVB_t*)
{
    return "";
}

// The returned function keeps the two pointers and not the text, so pass string literals or other
// strings that outlive the tests. The handle is ignored, as these lines do not contain it.
std::function<std::string(OVB_t*)> Entry(const char* signature, const char* message)
{
    return [signature, message](OVB_t*) { return BackendTest::Line("[VERBOSE]", signature, message); };
}

OVB_Rect const SOME_RECT = { 1, 2, 3, 4 };

// The numbers are logged with six decimals and as they were passed: 1.5 appears as 1.500000 and
// the rate -2.0 as -2.000000. Only g_destroy writes its entry at the debug level; the other entry
// lines here are verbose.
INSTANTIATE_TEST_SUITE_P(Functions, ForwardingWithoutInstanceTest,
    ::testing::Values(
        ForwardingCase { "Destroy", [](const VideoBackendFuncs& t, OVB_t* h) { return t.destroy(h); },
            [](OVB_t* h) { return BackendTest::Line("[DEBUG]", DESTROY, ": instance " + BackendTest::Address(h)); } },
        ForwardingCase { "Play", [](const VideoBackendFuncs& t, OVB_t* h) { return t.play(h); },
            Entry("int g_play(OVB_t*)", ": ") },
        ForwardingCase { "Pause", [](const VideoBackendFuncs& t, OVB_t* h) { return t.pause(h); },
            Entry("int g_pause(OVB_t*)", ": ") },
        ForwardingCase { "GetPosition",
            [](const VideoBackendFuncs& t, OVB_t* h) {
                // A real output variable, so that the -1 can only come from the missing instance.
                // A null output pointer fails too, even with a live element, and would hide the
                // difference.
                double seconds = 0.0;
                return t.get_position(h, &seconds);
            },
            NoEntry },
        ForwardingCase { "SetPosition", [](const VideoBackendFuncs& t, OVB_t* h) { return t.set_position(h, 1.5); },
            Entry("int g_set_position(OVB_t*, double)", ": 1.500000") },
        ForwardingCase { "GetDuration",
            [](const VideoBackendFuncs& t, OVB_t* h) {
                double seconds = 0.0;
                return t.get_duration(h, &seconds);
            },
            NoEntry },
        ForwardingCase { "SetDisplayRect",
            [](const VideoBackendFuncs& t, OVB_t* h) { return t.set_display_rect(h, SOME_RECT, SOME_RECT, nullptr); },
            NoEntry },
        ForwardingCase { "SetVolume", [](const VideoBackendFuncs& t, OVB_t* h) { return t.set_volume(h, 0.5); },
            Entry("int g_set_volume(OVB_t*, double)", ": 0.500000") },
        ForwardingCase { "SetPlaybackRate",
            [](const VideoBackendFuncs& t, OVB_t* h) { return t.set_playback_rate(h, -2.0); },
            Entry("int g_set_playback_rate(OVB_t*, double)", ": -2.000000") }));

TEST_F(VideoBackendTest, NullOutPointersOfALiveElementFail)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    EXPECT_EQ(-1, m_Table.get_position(element.Handle(), nullptr));
    EXPECT_EQ(-1, m_Table.get_duration(element.Handle(), nullptr));
    // Starts at -1.0 so that the 0.0 expected below must have been written. The successful call
    // also shows that the two failures before it did no harm to the instance; nothing has been
    // played yet, hence position 0.
    double seconds = -1.0;
    EXPECT_EQ(0, m_Table.get_position(element.Handle(), &seconds));
    EXPECT_EQ(0.0, seconds);
}

// ---- g_new and g_destroy -----------------------------------------------

struct ArgumentCase {
    const char* name;
    // Handed to g_new unchanged, also where an array is null: those rows say 2 and expect no
    // argument lines and an empty URL.
    int argc;
    std::vector<const char*> names;
    std::vector<const char*> values;
    bool nullNames;
    bool nullValues;
    // The empty string stands for no URL found. g_play still succeeds then, and the player is
    // called with an empty URL.
    const char* url;
    // The bare lines that the arguments make.
    std::vector<std::string> argumentLines;
};

void PrintTo(const ArgumentCase& row, std::ostream* out)
{
    *out << row.name;
}

class ArgumentTest : public BackendTest, public ::testing::WithParamInterface<ArgumentCase> {};

// The URL that the element plays is the value of the last argument whose
// name begins with "url"; what g_new found shows in the player's play call.
TEST_P(ArgumentTest, TakesTheUrlFromTheLastUrlArgument)
{
    const ArgumentCase& row = GetParam();
    // The table takes char**, so the copies are cast to drop const. The strings behind them are
    // literals, which means g_new may read the arguments but must not write to them.
    std::vector<const char*> names = row.names;
    std::vector<const char*> values = row.values;
    // A bare handle gives the row full control over the count and the arrays. It has no owner that
    // cleans up, so the test destroys the instance itself at the end.
    OVB_t handle { nullptr };
    {
        StderrCapture capture;
        EXPECT_EQ(0,
            m_Table.new_instance(&handle, row.argc, row.nullNames ? nullptr : const_cast<char**>(names.data()),
                row.nullValues ? nullptr : const_cast<char**>(values.data()), 0));
        EXPECT_EQ(row.argumentLines, capture.LinesWith("arg = "));
    }
    ASSERT_NE(nullptr, handle.plugin_instance);
    EXPECT_EQ(0, m_Table.play(&handle));
    EXPECT_EQ(std::vector<std::string>({ "vornstbapi_play(\"" + std::string(row.url) + "\")" }),
        Player().CallsTo("vornstbapi_play"));
    EXPECT_EQ(0, m_Table.destroy(&handle));
}

// LaterUrlReplacesEarlier: "url" sets "a", then "urlx", which also begins with "url", replaces it
// with "b". NullUrlValueIsEmpty: the later null value is not skipped but replaces "a" with an
// empty URL. NullNameIsNoUrl: the unnamed "b" is printed but leaves "a" in force.
INSTANTIATE_TEST_SUITE_P(Arguments, ArgumentTest,
    ::testing::Values(ArgumentCase { "LaterUrlReplacesEarlier", 2, { "url", "urlx" }, { "a", "b" }, false, false, "b",
                          { "arg = url val = a\n", "arg = urlx val = b\n" } },
        ArgumentCase { "OtherNamesIgnored", 3, { "src", "url", "width" }, { "x", "a", "640" }, false, false, "a",
            { "arg = src val = x\n", "arg = url val = a\n", "arg = width val = 640\n" } },
        ArgumentCase { "CapitalsAreNoUrl", 1, { "URL" }, { "a" }, false, false, "", { "arg = URL val = a\n" } },
        ArgumentCase { "ShortNameIsNoUrl", 1, { "ur" }, { "a" }, false, false, "", { "arg = ur val = a\n" } },
        ArgumentCase { "NoArguments", 0, {}, {}, false, false, "", {} },
        ArgumentCase { "NullNameArray", 2, {}, { "a", "b" }, true, false, "", {} },
        ArgumentCase { "NullValueArray", 2, { "url", "urlx" }, {}, false, true, "", {} },
        ArgumentCase { "NullNameIsNoUrl", 2, { "url", nullptr }, { "a", "b" }, false, false, "a",
            { "arg = url val = a\n", "arg = (null) val = b\n" } },
        ArgumentCase { "NullUrlValueIsEmpty", 2, { "url", "urlx" }, { "a", nullptr }, false, false, "",
            { "arg = url val = a\n", "arg = urlx val = (null)\n" } }));

TEST_F(VideoBackendTest, NewWritesItsArgumentsAndTheNewInstance)
{
    TestElement element(m_Table);
    StderrCapture capture;
    ASSERT_EQ(0, element.New({ { "url", "a" }, { "loop", "1" } }));
    const std::vector<std::string> lines = capture.Lines();
    // Must stay an ASSERT: the range of six lines taken below would run past the end of a shorter
    // vector.
    ASSERT_GE(lines.size(), 6u);
    // Two opening lines and then two for each argument, one tagged and one bare, make 2 + 2 * 2 =
    // 6. The pairs are interleaved, so each argument is finished before the next begins.
    EXPECT_EQ(std::vector<std::string>({ Line("[DEBUG]", NEW, ": argc 2, argn argv:"), ARGUMENT_BANNER,
                  Line("[DEBUG]", NEW, ": \t'url' 'a'"), "arg = url val = a\n", Line("[DEBUG]", NEW, ": \t'loop' '1'"),
                  "arg = loop val = 1\n" }),
        std::vector<std::string>(lines.begin(), lines.begin() + 6));
    // This is the address of the new instance, whereas the similar line of g_destroy shows the
    // address of the handle. The two cannot be matched with each other in a log.
    EXPECT_EQ(Line("[DEBUG]", NEW, ": instance " + Address(element.Handle()->plugin_instance)), lines.back());
}

// No instance is made for a null handle, so the count of instances is
// unchanged: the only element, once destroyed, still takes the controller
// with it.
TEST_F(VideoBackendTest, NewWithANullHandleFailsAndMakesNoInstance)
{
    std::vector<char*> names = { const_cast<char*>("url") };
    std::vector<char*> values = { const_cast<char*>("a") };
    {
        StderrCapture capture;
        // The arguments are valid, so the null handle is the only reason to fail. The expected
        // text fixes the order: the argument lines come first, then the check of the handle.
        EXPECT_EQ(-1, m_Table.new_instance(nullptr, 1, names.data(), values.data(), 0));
        EXPECT_EQ(Line("[DEBUG]", NEW, ": argc 1, argn argv:") + ARGUMENT_BANNER + Line("[DEBUG]", NEW, ": \t'url' 'a'")
                + "arg = url val = a\n" + Line("[ERROR]", NEW, ": handle == NULL"),
            capture.Text());
    }
    EXPECT_TRUE(RecordingBrowser::Events().empty());
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("b"));
    StderrCapture capture;
    EXPECT_EQ(0, m_Table.destroy(element.Handle()));
    // Had the refused call been counted, destroying this element would bring the count from 2 to 1
    // and the banner would be missing.
    EXPECT_EQ(1u, capture.LinesWith("************** PlaybackController::Destroy() **********************\n").size());
}

TEST_F(VideoBackendTest, DestroyedElementAnswersMinusOne)
{
    TestElement element(m_Table);
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    EXPECT_EQ(0, m_Table.destroy(element.Handle()));
    // g_destroy must clear this field in the browser's handle. The later calls find out from it
    // that the instance is gone; a pointer left behind would lead them to freed memory.
    EXPECT_EQ(nullptr, element.Handle()->plugin_instance);
    {
        StderrCapture capture;
        EXPECT_EQ(-1, m_Table.play(element.Handle()));
        EXPECT_EQ(Line("[VERBOSE]", "int g_play(OVB_t*)", ": ") + NO_INSTANCE, capture.Text());
    }
    StderrCapture capture;
    // A second destroy is an ordinary failure: it writes its entry line, fails in the same look-up
    // as g_play and returns -1.
    EXPECT_EQ(-1, m_Table.destroy(element.Handle()));
    EXPECT_EQ(Line("[DEBUG]", DESTROY, ": instance " + Address(element.Handle())) + NO_INSTANCE, capture.Text());
}

// A browser record without a notify function: the event is logged and
// not delivered.
TEST_F(VideoBackendTest, NullNotifyFunctionGetsTheLineButNoCall)
{
    BrowserVideoFuncs browser = RecordingBrowser::Record();
    browser.notify_event = nullptr;
    // A second VideoInitialize with no shutdown in between is accepted, and its record replaces
    // the earlier one. That is how the null notify function comes into force for the element made
    // next.
    ASSERT_EQ(0, VideoInitialize(&browser, &m_Table));
    TestElement element(m_Table);
    StderrCapture capture;
    ASSERT_EQ(0, element.NewWithUrl("http://media/clip.mp4"));
    // Exactly one line is expected, so the event passes through DeliverPlaybackEvent once and is
    // logged even though there is no function to call. g_new succeeds all the same.
    EXPECT_EQ(std::vector<std::string>({ Line("[INFO]", "void PluginInstance::DeliverPlaybackEvent(OVB_EventType)",
                  ": browser video event 'video resize'") }),
        capture.LinesWith("DeliverPlaybackEvent"));
    EXPECT_TRUE(RecordingBrowser::Events().empty());
}

} // namespace
