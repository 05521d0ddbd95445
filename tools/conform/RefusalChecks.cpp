// SPDX-License-Identifier: MIT
// Calls the player cannot take in its state, and bad arguments, fail
// instead of acting; a failed call leaves its outputs alone.
//
// The plug-in checks the state before each call, but the player moves on
// its own thread: a seek checked while playing may reach a player that has
// just finished. Refused, the plug-in reports the seek complete at once;
// accepted, it waits for a 'playing' that never comes.
#include "CheckList.h"
#include "PlayerNames.h"
#include "VornNames.h"

#include <functional>

namespace {

struct Refusal {
    const char* call;
    std::function<int(CheckContext&)> make;
};

// The simulator's codes, which the GStreamer player shares: the plug-in
// takes any non-zero result as a refusal, so another code is only remarked.
const int WRONG_STATE = 1000;
const int BAD_ARGUMENT = 1;

// No report for this long after the calls: they did nothing.
const Bound SETTLE_BOUND(0.3);

// Makes each call in `state`, which the player must still be in just
// before; each must fail, `documented` being the code expected. With
// `steady`, the player must also stay in the state without a report.
void ExpectRefused(CheckContext& c, int state, int documented, const std::vector<Refusal>& refusals, bool steady)
{
    // The reports of getting here are not the calls' doing.
    if (steady)
        c.Watch(SETTLE_BOUND.Seconds());
    std::size_t mark = c.log.Mark();
    for (const Refusal& refusal : refusals) {
        int before = c.player.State();
        if (before != state) {
            std::string moved = CheckContext::Format("the player was '%s', no longer '%s', before %s",
                VornNames::StateName(before), VornNames::StateName(state), refusal.call);
            // A clip may leave initializing before the calls: the media's
            // pace, not a fault. Any other state only the library leaves.
            if (state == VORNSTBAPI_STATE_INITIALIZING)
                c.SkipForMedia("%s", moved.c_str());
            c.Skip("%s", moved.c_str());
        }
        int result = refusal.make(c);
        if (result == 0)
            c.Fail("%s returned 0 while '%s'", refusal.call, VornNames::StateName(state));
        if (result != documented)
            c.Note("%s refused with %d, not %d", refusal.call, result, documented);
    }
    if (!steady)
        return;
    c.Watch(SETTLE_BOUND.Seconds());
    int after = c.player.State();
    std::vector<Report> reports = c.log.Since(mark);
    if (after != state || !reports.empty())
        c.Fail("the refused calls moved the player from '%s' to '%s'; reports: %s", VornNames::StateName(state),
            VornNames::StateName(after), CheckContext::Describe(reports).c_str());
}

int Play(CheckContext& c)
{
    return c.lib.play(c.clip.url.c_str());
}

int Pause(CheckContext& c)
{
    return c.lib.pause();
}

int Resume(CheckContext& c)
{
    return c.lib.resume();
}

int Seek(CheckContext& c)
{
    return c.lib.setPositionInSeconds(10);
}

void CallsRefusedWhileStopped(CheckContext& c)
{
    ExpectRefused(c, VORNSTBAPI_STATE_STOPPED, WRONG_STATE,
        { { "vornstbapi_pause()", Pause }, { "vornstbapi_resume()", Resume },
            { "vornstbapi_setPositionInSeconds(10)", Seek },
            { "vornstbapi_setSpeedAndPositionInSeconds(256, 10)",
                [](CheckContext& context) { return context.lib.setSpeedAndPositionInSeconds(256, 10); } } },
        true);
}

void CallsRefusedWhileInitializing(CheckContext& c)
{
    int result = c.lib.play(c.Available(c.media.SlowStartUrl()).c_str());
    if (result != 0)
        c.Skip("could not start: vornstbapi_play returned %d (see play_reaches_playing)", result);
    ExpectRefused(c, VORNSTBAPI_STATE_INITIALIZING, WRONG_STATE,
        { { "vornstbapi_pause()", Pause }, { "vornstbapi_resume()", Resume },
            { "vornstbapi_setPositionInSeconds(10)", Seek },
            { "vornstbapi_play(url)",
                [](CheckContext& context) { return context.lib.play(context.media.SlowStartUrl().c_str()); } } },
        false);
}

void CallsRefusedWhilePlaying(CheckContext& c)
{
    c.StartPlaying();
    ExpectRefused(c, VORNSTBAPI_STATE_PLAYING, WRONG_STATE,
        { { "vornstbapi_play(url)", Play }, { "vornstbapi_resume()", Resume } }, false);
}

void CallsRefusedWhilePaused(CheckContext& c)
{
    c.StartPaused();
    ExpectRefused(c, VORNSTBAPI_STATE_PAUSED, WRONG_STATE,
        { { "vornstbapi_play(url)", Play },
            { "vornstbapi_setSpeedAndPositionInSeconds(256, 10)",
                [](CheckContext& context) { return context.lib.setSpeedAndPositionInSeconds(256, 10); } } },
        true);
}

void BadArgumentsRefused(CheckContext& c)
{
    ExpectRefused(c, VORNSTBAPI_STATE_STOPPED, BAD_ARGUMENT,
        { { "vornstbapi_play(NULL)", [](CheckContext& context) { return context.lib.play(nullptr); } },
            { "vornstbapi_getPlaybackState(NULL)",
                [](CheckContext& context) { return context.lib.getPlaybackState(nullptr); } } },
        true);
    c.StartPlaying();
    ExpectRefused(c, VORNSTBAPI_STATE_PLAYING, BAD_ARGUMENT,
        { { "vornstbapi_getPositionInSeconds(NULL)",
              [](CheckContext& context) { return context.lib.getPositionInSeconds(nullptr); } },
            { "vornstbapi_getLengthInSeconds(NULL)",
                [](CheckContext& context) { return context.lib.getLengthInSeconds(nullptr); } },
            { "vornstbapi_getVolume(NULL)", [](CheckContext& context) { return context.lib.getVolume(nullptr); } },
            { "vornstbapi_setPositionInSeconds(-1)",
                [](CheckContext& context) { return context.lib.setPositionInSeconds(-1); } } },
        false);
    std::size_t mark = c.log.Mark();
    c.Watch(SETTLE_BOUND.Seconds());
    for (const Report& report : c.log.Since(mark)) {
        if (report.next == VORNSTBAPI_STATE_SEEKING)
            c.Fail("vornstbapi_setPositionInSeconds(-1) was refused but the player reported %s",
                PlayerNames::Report(report.previous, report.next, report.event).c_str());
    }
}

// An output the checks preset: a failed call must leave it so.
const int UNTOUCHED = -12345;

struct Reading {
    const char* call;
    std::function<int(CheckContext&, int*)> make;
};

// The plug-in reads a length into a preset variable whatever the result;
// a refusal that writes into it would become the media's length.
void FailedCallsLeaveOutputsAlone(CheckContext& c)
{
    const Reading readings[] = {
        { "vornstbapi_getLengthInSeconds",
            [](CheckContext& context, int* out) { return context.lib.getLengthInSeconds(out); } },
        { "vornstbapi_getPositionInSeconds",
            [](CheckContext& context, int* out) { return context.lib.getPositionInSeconds(out); } },
        { "vornstbapi_hasLength", [](CheckContext& context, int* out) { return context.lib.hasLength(out); } },
        { "vornstbapi_canPause", [](CheckContext& context, int* out) { return context.lib.canPause(out); } },
        { "vornstbapi_getVolume", [](CheckContext& context, int* out) { return context.lib.getVolume(out); } },
        { "vornstbapi_getSpeed", [](CheckContext& context, int* out) { return context.lib.getSpeed(out); } },
        { "vornstbapi_getWindowRect",
            [](CheckContext& context, int* out) { return context.lib.getWindowRect(out, out + 1, out + 2, out + 3); } },
    };
    int refused = 0;
    for (const Reading& reading : readings) {
        int outputs[4] = { UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED };
        int result = reading.make(c, outputs);
        if (result == 0)
            continue;
        ++refused;
        for (int output : outputs) {
            if (output != UNTOUCHED)
                c.Fail("%s returned %d while stopped but wrote %d", reading.call, result, output);
        }
    }
    if (refused == 0)
        c.Note("every reading answered while stopped, so none could be judged");
}

} // namespace

std::vector<Check> RefusalChecks()
{
    return {
        { "calls_refused_while_stopped", "pause, resume and seeks fail while stopped and change nothing",
            CallsRefusedWhileStopped, false, STUCK_SECONDS },
        { "calls_refused_while_initializing", "pause, resume, seek and a second play fail while initializing",
            CallsRefusedWhileInitializing, false, STUCK_SECONDS },
        { "calls_refused_while_playing", "a second play and a resume fail while playing", CallsRefusedWhilePlaying,
            true, STUCK_SECONDS },
        { "calls_refused_while_paused", "play and a speed-and-position change fail while paused and change nothing",
            CallsRefusedWhilePaused, true, STUCK_SECONDS },
        { "bad_arguments_refused", "null URL, null outputs and a negative position fail and change nothing",
            BadArgumentsRefused, true, STUCK_SECONDS },
        { "failed_calls_leave_outputs_alone", "a reading that fails writes nothing to its outputs",
            FailedCallsLeaveOutputsAlone, false, STUCK_SECONDS },
    };
}
