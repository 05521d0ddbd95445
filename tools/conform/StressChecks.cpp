// SPDX-License-Identifier: MIT
// Threads and repetition: calls from a second thread while the first
// waits, calls from inside the report callback, and many short playbacks.
// A call that never returns is a deadlock; a report that goes missing
// shows as a state entered more often than left.
#include "CheckList.h"
#include "PlayerNames.h"
#include "VornNames.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

const int STOPPED = Player::Bit(VORNSTBAPI_STATE_STOPPED);
const int PLAYING = Player::Bit(VORNSTBAPI_STATE_PLAYING);

void ExpectNoReportLost(CheckContext& c, std::size_t mark)
{
    std::vector<Report> reports = c.log.Since(mark);
    std::string lost = CheckContext::Unbalanced(reports, VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_STATE_STOPPED);
    if (!lost.empty())
        c.Fail("reports were lost: %s; reports: %s", lost.c_str(), CheckContext::Describe(reports).c_str());
}

// How long the second thread may take to finish its last call.
const Bound SECOND_THREAD_BOUND(10.0);
// No report for this long: the reports have settled.
const Bound SETTLE_BOUND(0.3);

// Shared with a thread that may outlive the check when it is stuck.
struct SecondThread {
    std::atomic<bool> done { false };
    std::atomic<bool> finished { false };
    std::atomic<long> calls { 0 };
};

// The plug-in calls the library from the browser's thread and from its
// own dispatch thread, while the library's thread reports.
void CallsFromASecondThread(CheckContext& c)
{
    auto shared = std::make_shared<SecondThread>();
    PlayerLibrary& lib = c.lib;
    ReportLog& log = c.log;
    std::thread second([shared, &lib, &log] {
        log.NoteCaller();
        while (!shared->done) {
            vornstbapi_playbackState state;
            int value = 0;
            lib.getPlaybackState(&state);
            lib.getPositionInSeconds(&value);
            lib.getVolume(&value);
            lib.setVolume(100);
            shared->calls += 4;
        }
        shared->finished = true;
    });
    std::size_t mark = c.log.Mark();
    std::string stuck = c.PlayPauseResumeStop();
    shared->done = true;
    double deadline = c.log.Now() + SECOND_THREAD_BOUND.Seconds();
    while (!shared->finished && c.log.Now() < deadline)
        c.log.Nap(0.01);
    if (!shared->finished) {
        second.detach();
        c.Abandon("a call on a second thread never returned (see calls_from_a_second_thread)");
        c.Fail("the second thread's call into the library has not returned %s after the first thread finished",
            SECOND_THREAD_BOUND.Text().c_str());
    }
    second.join();
    if (!stuck.empty())
        c.Fail("with a second thread calling: %s", stuck.c_str());
    ExpectNoReportLost(c, mark);
    c.Note("%ld calls from the second thread", shared->calls.load());
}

// Playing, then the pause asked for from inside the callback.
const Bound PAUSED_FROM_CALLBACK_BOUND(10.0);
const Bound REACTION_BOUND(10.0);

// Shared with the reaction, which may still run when the check has ended.
struct CallbackPause {
    std::atomic<bool> asked { false };
    std::atomic<int> result { -1 };
};

void CallsFromInsideTheCallback(CheckContext& c)
{
    auto pause = std::make_shared<CallbackPause>();
    PlayerLibrary& lib = c.lib;
    c.log.SetReaction([pause, &lib](const Report& report) {
        vornstbapi_playbackState state;
        int value = 0;
        lib.getPlaybackState(&state);
        lib.getPositionInSeconds(&value);
        lib.getVolume(&value);
        if (report.next == VORNSTBAPI_STATE_PLAYING && !pause->asked.exchange(true))
            pause->result = lib.pause();
    });
    std::size_t mark = c.log.Mark();
    int result = c.lib.play(c.clip.url.c_str());
    if (result != 0)
        c.Skip("could not start: vornstbapi_play returned %d (see play_reaches_playing)", result);
    long paused = c.WaitForReport(
        mark, [](const Report& r) { return r.next == VORNSTBAPI_STATE_PAUSED; }, PAUSED_FROM_CALLBACK_BOUND.Seconds());
    if (!c.log.ClearReaction(REACTION_BOUND.Seconds())) {
        c.Abandon("a call from inside the callback never returned (see calls_from_inside_the_callback)");
        c.Fail("a call from inside the callback has not returned after %s", REACTION_BOUND.Text().c_str());
    }
    if (!pause->asked)
        c.Skip("no report brought 'playing' (see play_reaches_playing)");
    if (pause->result != 0)
        c.Fail("vornstbapi_pause() from inside the callback returned %d", pause->result.load());
    if (paused < 0)
        c.Fail("no report brought 'paused' within %s of the pause asked for from inside the callback; reports: %s",
            PAUSED_FROM_CALLBACK_BOUND.Text().c_str(), CheckContext::Describe(c.log.Since(mark)).c_str());
    c.lib.stop();
    if (!c.player.WaitForState(STOPPED, PAUSED_FROM_CALLBACK_BOUND.Seconds()))
        c.Skip("could not stop (see stop_reaches_stopped)");
    c.log.WaitQuiet(SETTLE_BOUND.Seconds(), PAUSED_FROM_CALLBACK_BOUND.Seconds());
    ExpectNoReportLost(c, mark);
}

const int CYCLES = 100;
// Each cycle: to playing as a start, to stopped as the plug-in's Stop.
const Bound CYCLE_PLAYING_BOUND(10.0);
const Bound CYCLE_STOPPED_BOUND(3.0);
// The whole check counts as stuck only after every cycle took its longest.
constexpr double CYCLES_STUCK_SECONDS = CYCLES * (10.0 + 3.0) + STUCK_SECONDS;

void OpenPlayStopCycles(CheckContext& c)
{
    const std::string& url = c.Available(c.media.QuickStartUrl());
    std::size_t mark = c.log.Mark();
    double start = c.log.Now();
    for (int cycle = 1; cycle <= CYCLES; ++cycle) {
        int result = c.lib.play(url.c_str());
        if (result != 0)
            c.Fail("cycle %d: vornstbapi_play returned %d", cycle, result);
        int seen = 0;
        if (!c.player.WaitForState(PLAYING, CYCLE_PLAYING_BOUND.Seconds(), seen))
            c.Fail("cycle %d: still '%s' %s after vornstbapi_play", cycle, VornNames::StateName(seen),
                CYCLE_PLAYING_BOUND.Text().c_str());
        result = c.lib.stop();
        if (result != 0)
            c.Fail("cycle %d: vornstbapi_stop returned %d while playing", cycle, result);
        if (!c.player.WaitForState(STOPPED, CYCLE_STOPPED_BOUND.Seconds(), seen))
            c.Fail("cycle %d: still '%s' %s after vornstbapi_stop", cycle, VornNames::StateName(seen),
                CYCLE_STOPPED_BOUND.Text().c_str());
    }
    c.log.WaitQuiet(SETTLE_BOUND.Seconds(), CYCLE_PLAYING_BOUND.Seconds());
    ExpectNoReportLost(c, mark);
    c.Note("%d cycles in %.1f s", CYCLES, c.log.Now() - start);
}

} // namespace

std::vector<Check> StressChecks()
{
    return {
        { "calls_from_a_second_thread",
            "calls from a second thread while the first waits for a state neither "
            "deadlock nor lose reports",
            CallsFromASecondThread, true, STUCK_SECONDS },
        { "calls_from_inside_the_callback",
            "the callback may call the library, a pause included, without deadlock "
            "or lost reports",
            CallsFromInsideTheCallback, true, STUCK_SECONDS },
        { "open_play_stop_cycles", "100 plays to playing and stops to stopped, every report accounted for",
            OpenPlayStopCycles, false, CYCLES_STUCK_SECONDS },
    };
}
