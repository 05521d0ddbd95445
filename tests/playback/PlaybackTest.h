// SPDX-License-Identifier: MIT
// What every playback test shares: a fake player that does what it is asked
// (play -> playing, pause -> paused, resume -> playing, stop -> stopped),
// virtual time, a recorder for playback events, and helpers that report
// player state changes and read the controllers' diagnostic lines.
//
// The controller and the adapter are process-wide singletons: each test
// starts without a controller and without an active proxy, and the fixture
// takes both away again at its end.
#ifndef TESTS_PLAYBACK_PLAYBACKTEST_H
#define TESTS_PLAYBACK_PLAYBACKTEST_H

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "FakePlayer.h"
#include "StderrCapture.h"
#include "VirtualTime.h"
#include "playback/IPlaybackController.h"
#include "playback/PlaybackController.h"
#include "playback/PlaybackControllerProxy.h"

using PlaybackEvent = IPlaybackController::PlaybackEvents;
using EventList = std::vector<PlaybackEvent>;
using CallList = std::vector<std::string>;

const PlaybackEvent RESIZE = IPlaybackController::EVENT_VIDEO_RESIZE;
const PlaybackEvent DURATION = IPlaybackController::EVENT_DURATION_CHANGE;
const PlaybackEvent SEEKED = IPlaybackController::EVENT_SEEK_COMPLETE;
const PlaybackEvent ENDED = IPlaybackController::EVENT_PLAYBACK_END;

// Failure messages name the events instead of giving their numbers.
void PrintTo(PlaybackEvent event, std::ostream* out);

// Records the events a handler receives and the threads they arrive on.
class EventRecorder {
public:
    static void Handler(PlaybackEvent& event, void* recorder);

    EventList Events() const;
    std::vector<std::thread::id> Threads() const;
    void Clear();

private:
    mutable std::mutex m_Mutex;
    EventList m_Events;
    std::vector<std::thread::id> m_Threads;
};

// One video element as the proxy sees it: its proxy and the handler that
// its instance registers.
struct Element {
    Element();

    PlaybackControllerProxy proxy;
    EventRecorder events;
};

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The real controller, created on first use.
    static PlaybackController& Controller();
    // The controller with a recorder registered as its handler.
    PlaybackController& ControllerWithRecorder();

    // The player moves to next: the fake reports it from then on and the
    // controller reacts to the triple on the test's thread, as the
    // dispatch thread would.
    void Report(int previous, int next, int event = VORNSTBAPI_EVENT_NONE);
    // Initializing, buffering, playing: the start of a playback.
    void ReportStart();

    // Waits for what the dispatch thread does; the limit is only a guard
    // against a hang, the condition normally holds within milliseconds.
    static bool WaitUntil(const std::function<bool()>& condition);

    VirtualTime m_Time;
    FakePlayer& m_Player = FakePlayer::Get();
    EventRecorder m_Events;
};

// "%p" as the plug-in's lines print it.
std::string Pointer(const void* pointer);
std::string HandlerPointer(IPlaybackController::PlaybackEventHandler handler);

// The interface operations of the given classes that the captured lines
// show, in order, as "Class::Operation: message" without the newline.
CallList Trace(const StderrCapture& capture, const std::vector<std::string>& classes);

#endif
