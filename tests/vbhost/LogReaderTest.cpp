// SPDX-License-Identifier: MIT
// Reading the plug-in's log back: the lines it writes, with and without
// the time prefix, and what a log from the field holds besides them.
#include "LogReader.h"

#include "ovb_backend.h"
#include "vornstbapi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string NEW = "[DEBUG] int g_new(OVB_t*, int, char**, char**, int): ";
const std::string REPORT = "[VERBOSE] void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
                           "vornstbapi_playbackState, vornstbapi_playbackEvent): ";
const std::string DELIVER = "[INFO] void PluginInstance::DeliverPlaybackEvent(OVB_EventType): browser video event ";
const std::string HANDLER = "[VERBOSE] static void PluginInstance::PlaybackEventHandler(IPlaybackController::"
                            "PlaybackEvents&, void*): ";
const std::string PROXY_URL = "[VERBOSE] virtual void PlaybackControllerProxy::SetPlaybackUrl(std::string): ";
const std::string CONTROLLER_PLAY = "[INFO] virtual bool PlaybackController::Play(): ";
const std::string CONTROLLER_VOLUME = "[VERBOSE] virtual bool PlaybackController::SetVolume(double): 0.500000";

// An element made as the plug-in logs it, with the event of the new.
std::string Made(const std::string& url, const std::string& instance)
{
    return NEW + "argc 1, argn argv:\n*****\n" + NEW + "\t'url' '" + url + "'\narg = url val = " + url + "\n" + DELIVER
        + "'video resize'\n" + NEW + "instance " + instance + "\n";
}

std::string Played(const std::string& url)
{
    return "[VERBOSE] int g_play(OVB_t*): \n" + PROXY_URL + "'" + url + "'\n" + CONTROLLER_PLAY + "'" + url + "'\n";
}

std::vector<const FieldItem*> Items(const FieldLog& log, FieldKind kind)
{
    std::vector<const FieldItem*> items;
    for (const FieldItem& item : log.items) {
        if (item.kind == kind)
            items.push_back(&item);
    }
    return items;
}

std::string Notes(const FieldLog& log)
{
    std::string notes;
    for (const std::string& line : log.NoteLines())
        notes += line + "\n";
    return notes;
}

TEST(LogReader, RebuildsTheElementsCallsReportsAndEventsOfAVerboseLog)
{
    const FieldLog log = LogReader::Read(Made("sim://a", "0x10") + Made("sim://b", "0x20") + Played("sim://b") + REPORT
        + "'stopped' 'initializing' 'no event'\n" + HANDLER + "'seek complete' 0x20\n" + DELIVER + "'seek complete'\n"
        + "[VERBOSE] int g_set_position(OVB_t*, double): 15.000000\n"
        + "[VERBOSE] virtual bool PlaybackController::SetPosition(double): 15.000000\n"
        + "[DEBUG] int g_destroy(OVB_t*): instance 0x99\n[VERBOSE] void PlaybackControllerProxy::Reset(): \n");
    ASSERT_EQ(log.elements.size(), 2u);
    EXPECT_EQ(log.elements[1].url, "sim://b");
    std::vector<std::string> calls;
    for (const FieldItem* item : Items(log, FieldKind::Call))
        calls.push_back(item->call + " " + item->element);
    EXPECT_EQ(calls, (std::vector<std::string> { "new v1", "new v2", "play v2", "seek v2", "destroy v2" }));
    EXPECT_EQ(Items(log, FieldKind::Call)[3]->numbers, std::vector<double> { 15.0 });
    EXPECT_EQ(log.elements[1].destroyedLine, Items(log, FieldKind::Call)[4]->line);
    ASSERT_EQ(Items(log, FieldKind::Report).size(), 1u);
    EXPECT_EQ(Items(log, FieldKind::Report)[0]->next, VORNSTBAPI_STATE_INITIALIZING);
    std::vector<const FieldItem*> events = Items(log, FieldKind::Event);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[0]->duringCall);
    EXPECT_EQ(events[0]->element, "v1");
    EXPECT_EQ(events[2]->element, "v2");
    EXPECT_EQ(events[2]->type, OVB_EVENT_SEEK_COMPLETE);
    EXPECT_FALSE(events[2]->duringCall);
    EXPECT_EQ(Notes(log), "");
    EXPECT_FALSE(log.timed);
}

// The prefix of VIDEOBACKEND_LOG_TIME, in both forms, and lines without.
TEST(LogReader, ReadsTheTimePrefixInBothFormsAndLinesWithout)
{
    const struct {
        const char* prefix;
        double seconds; // of the second line, counted from the first time
        bool timed;
    } CASES[] = {
        { "12.500000 dispatch ", 12.5, true },
        { "2027-01-01T23:59:59.750000Z player ", 0.25, true },
        { "", -1.0, false },
    };
    for (const auto& row : CASES) {
        std::string first = std::string(row.prefix);
        std::string second = first;
        if (first.size() > 27 && first[10] == 'T')
            second = "2027-01-02T00:00:00.000000Z player ";
        const FieldLog log = LogReader::Read(
            first + DELIVER + "'idle'\n" + second + REPORT + "'playing' 'paused' 'no event'\n");
        EXPECT_EQ(log.timed, row.timed) << row.prefix;
        ASSERT_EQ(log.items.size(), 2u) << row.prefix << Notes(log);
        EXPECT_DOUBLE_EQ(log.items[1].seconds, row.seconds) << row.prefix;
        EXPECT_EQ(Notes(log), "") << row.prefix;
    }
}

// A log from the field: each line that cannot be read is skipped with one
// note naming it and why, and reading goes on after it.
TEST(LogReader, SkipsWhatItCannotReadWithOneNoteALineAndGoesOn)
{
    const struct {
        const char* line;
        const char* why;
    } CASES[] = {
        { "kernel: eth0 link up", "not a line of the plug-in" },
        { "[VERBOSE] void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
          "vornstbapi_playbackState, vornstbapi_playbackEvent): 'playing' 'flying' 'no event'",
            "a state or event this reader does not know" },
        { "[VERBOSE] void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
          "vornstbapi_playbackState, vornstbapi_playbackEvent): 'playing'",
            "without its two states and event" },
        { "[INFO] void PluginInstance::DeliverPlaybackEvent(OVB_EventType): browser video event 'teleport'",
            "a browser event this reader does not know" },
        { "[INFO] void PluginInstance::DeliverPl\x01\x7f\x1b[2J", "a level tag without a signature" },
        { "[VERBOSE] int g_set_volume(OVB_t*, double): loud", "no number in the volume command" },
        { "\x00\x00 binary", "not a line of the plug-in" },
    };
    for (const auto& row : CASES) {
        std::string bad(row.line, row.line[0] == '\0' ? 9 : std::char_traits<char>::length(row.line));
        const FieldLog log = LogReader::Read(DELIVER + "'idle'\n" + bad + "\n" + DELIVER + "'stalled'\n");
        ASSERT_EQ(log.notes.size(), 1u) << bad << "\n" << Notes(log);
        EXPECT_EQ(log.notes[0].line, 2) << bad;
        EXPECT_FALSE(log.notes[0].guessed);
        EXPECT_NE(log.notes[0].why.find(row.why), std::string::npos) << log.notes[0].why;
        ASSERT_EQ(Items(log, FieldKind::Event).size(), 2u) << bad;
        EXPECT_EQ(Items(log, FieldKind::Event)[1]->type, OVB_EVENT_STALLED);
    }
}

TEST(LogReader, ALastLineCutShortIsNotedAndTheRestKept)
{
    const FieldLog log = LogReader::Read(DELIVER + "'idle'\n" + "[VERBOSE] void PlaybackController::Playba");
    ASSERT_EQ(log.notes.size(), 1u);
    EXPECT_EQ(log.notes[0].line, 2);
    EXPECT_NE(log.notes[0].why.find("cut short"), std::string::npos);
    EXPECT_EQ(log.items.size(), 1u);
}

// The player's error as the controller writes it is an [ERROR] line, not a
// report: its states are not in it.
TEST(LogReader, KeepsErrorLinesWhole)
{
    const std::string text = "void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
                             "vornstbapi_playbackState, vornstbapi_playbackEvent): player reported 'error media "
                             "open failed' for 'sim://x?y'";
    const FieldLog log = LogReader::Read("0.250000 player [ERROR] " + text + "\n");
    ASSERT_EQ(log.items.size(), 1u) << Notes(log);
    EXPECT_EQ(log.items[0].kind, FieldKind::Error);
    EXPECT_EQ(log.items[0].text, text);
    EXPECT_DOUBLE_EQ(log.items[0].seconds, 0.25);
}

// At the info level only the controller's lines say which media started:
// each start becomes a play (and a first one a new) of the element with
// that URL, noted as guessed.
TEST(LogReader, InfersThePlaysOfAnInfoLevelLogAndSaysSo)
{
    const FieldLog log = LogReader::Read(CONTROLLER_PLAY + "'http://box/a.mp4'\n" + DELIVER + "'seek complete'\n"
        + CONTROLLER_PLAY + "'http://box/a.mp4'\n" + CONTROLLER_PLAY + "'http://box/b.mp4'\n");
    std::vector<std::string> calls;
    for (const FieldItem* item : Items(log, FieldKind::Call))
        calls.push_back(item->call + " " + item->element);
    EXPECT_EQ(calls, (std::vector<std::string> { "new v1", "play v1", "play v1", "new v2", "play v2" }));
    EXPECT_EQ(Items(log, FieldKind::Event)[0]->element, "v1");
    size_t guessed = 0;
    for (const FieldNote& note : log.notes)
        guessed += note.guessed ? 1 : 0;
    EXPECT_EQ(guessed, log.notes.size());
    EXPECT_EQ(log.notes.size(), 5u) << Notes(log);
}

// g_play names no element: its proxy's URL line does. A volume without
// one went to the owner when the controller took it, else to a waiting
// element: the one that plays next.
TEST(LogReader, GivesCommandsWithoutAnElementToTheRightOne)
{
    const std::string volume = "[VERBOSE] int g_set_volume(OVB_t*, double): 0.500000\n";
    const FieldLog log = LogReader::Read(Made("sim://a", "0x10") + Made("sim://b", "0x20") + Made("sim://c", "0x30")
        + Played("sim://a") + volume + CONTROLLER_VOLUME + "\n" + volume + Played("sim://b"));
    std::vector<std::string> calls;
    for (const FieldItem* item : Items(log, FieldKind::Call))
        calls.push_back(item->call + " " + item->element);
    EXPECT_EQ(calls,
        (std::vector<std::string> { "new v1", "new v2", "new v3", "play v1", "volume v1", "volume v2", "play v2" }));
    ASSERT_EQ(log.notes.size(), 1u) << Notes(log);
    EXPECT_TRUE(log.notes[0].guessed);
    EXPECT_NE(log.notes[0].why.find("volume of v2, the element that played next"), std::string::npos);
}

TEST(LogReader, DestroyGoesToTheOwnerWhenItsProxyGivesThePlayerUp)
{
    const std::string destroy = "[DEBUG] int g_destroy(OVB_t*): instance 0xabc\n";
    const FieldLog log = LogReader::Read(Made("sim://a", "0x10") + Made("sim://b", "0x20") + Played("sim://a") + destroy
        + "[VERBOSE] void PlaybackControllerProxy::Reset(): \n" + destroy);
    std::vector<std::string> calls;
    for (const FieldItem* item : Items(log, FieldKind::Call))
        calls.push_back(item->call + " " + item->element);
    EXPECT_EQ(calls, (std::vector<std::string> { "new v1", "new v2", "play v1", "destroy v1", "destroy v2" }));
    EXPECT_EQ(Notes(log), "");
}

TEST(LogReader, BoundsItsNotesForALogOfNoise)
{
    std::string noise;
    for (size_t line = 0; line < LogReader::MAX_NOTES + 50; ++line)
        noise += "noise\n";
    const FieldLog log = LogReader::Read(noise);
    ASSERT_EQ(log.notes.size(), LogReader::MAX_NOTES + 1);
    EXPECT_EQ(log.notes.back().why, "50 more lines skipped or guessed, not listed");
    EXPECT_TRUE(log.items.empty());
}

} // namespace
