// SPDX-License-Identifier: MIT
#include "LogBenchmarks.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSettings.h"
#include "LineFloor.h"
#include "PairedTiming.h"
#include "PlayingElement.h"
#include "RatioReporter.h"
#include "StderrCapture.h"
#include "support/Log.h"
#include "support/LogSettings.h"

namespace {

// Measures what the plug-in's diagnostic lines cost, for single lines and for the whole
// g_set_volume command. Where lines are written, the subject first runs once under a
// StderrCapture, the captured lines build a LineFloor, and PairedTiming::Run then times subject
// and floor together. With the level at "error", one line is paired with an empty call instead,
// and the whole command runs in a plain loop. LogSettings is state shared by these runs, so each
// function that changes it passes null again at its end.
typedef int (*SetVolume)(OVB_t* handle, double volume);

const double VOLUME = 0.5;
const double LINE_TARGET = 1.3;
// The time costs a clock read and its printing besides.
const double TIMED_LINE_TARGET = 1.5;

int g_object = 0;
// Gives the %p lines a real address to print; it is only formatted, never read through.
void* const ADDRESS = &g_object;

// One line of each kind the plug-in writes, with its real signature and
// typical values.
struct LineKind {
    // Appended to "Line" for the registered name, so "Number" runs as "LineNumber"; it has to stay
    // unique in the table.
    const char* name;
    const char* label;
    // A plain function pointer, so the table's lambdas cannot capture; they use constants of this
    // namespace instead.
    void (*write)();
};

const LineKind LINE_KINDS[] = {
    { "SignatureOnly", "signature only, \": \"",
        [] { Log::Verbose("virtual bool PlaybackControllerProxy::Play()", ": "); } },
    { "Number", "\": %f\"",
        [] { Log::Verbose("virtual bool PlaybackController::SetVolume(double)", ": %f", VOLUME); } },
    { "Rectangles", "\": %d/%d/%d/%d %d/%d/%d/%d %p\"",
        [] {
            Log::Verbose("virtual bool PlaybackControllerProxy::SetPlaybackWindow(OVB_Rect&, OVB_Rect&)",
                ": %d/%d/%d/%d %d/%d/%d/%d %p", 0, 0, 1280, 720, 0, 0, 1920, 1080, ADDRESS);
        } },
    { "Pointer", "\": %p\"", [] { Log::Debug("int g_destroy(OVB_t*)", ": instance %p", ADDRESS); } },
    { "QuotedString", "\": '%s'\"",
        [] {
            Log::Debug("virtual bool PlaybackController::Play()", ": '%s'", "http://192.0.2.1/movies/trailer.mp4");
        } },
    { "Count", "\": %d\"",
        [] {
            Log::Info("int VideoCanPlayType(const char*, int, const char**)", ": type '%s', %d codecs:", "video/mp4",
                2);
        } },
    { "Banner", "bare banner",
        [] { Log::Bare("%s\n", "*******************************************************************"); } },
    { "Argument", "bare \"arg = %s val = %s\"",
        [] { Log::Bare("arg = %s val = %s\n", "src", "http://192.0.2.1/a.mp4"); } },
    { "EventReport", "event, the player's report",
        [] {
            Log::Verbose("void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
                         "vornstbapi_playbackState, vornstbapi_playbackEvent)",
                ": '%s' '%s' '%s'", "playing", "deinitializing", "end of media");
        } },
    { "EventToBrowser", "event, to the browser",
        [] {
            Log::Verbose(
                "static void PluginInstance::PlaybackEventHandler(IPlaybackController::PlaybackEvents&, void*)",
                ": '%s' %p", "playback end", ADDRESS);
        } },
};

const int LINE_CALLS_PER_BLOCK = 200;
const int COMMAND_CALLS_PER_BLOCK = 50;
// A dropped line is far cheaper than a written one, so a block holds 20000 / 200 = 100 times as
// many calls.
const int FILTERED_CALLS_PER_BLOCK = 20000;
const double FILTERED_TARGET = 1.1;
const char* const SIGNATURE = "int g_set_volume(OVB_t*, double)";
const char* const MESSAGE = ": %f";

// The capture lives only inside this function, so the timed calls that follow run after it is
// gone.
std::vector<std::string> LinesOf(void (*write)())
{
    StderrCapture capture;
    write();
    return capture.Lines();
}

void RunLine(benchmark::State& state, void (*write)())
{
    LineFloor floor(LinesOf(write));
    PairedTiming::Run(state, LINE_CALLS_PER_BLOCK, write, [&floor] { floor.WriteAll(); });
}

std::vector<std::string> LinesOfOneCall(SetVolume setVolume, OVB_t* handle)
{
    StderrCapture capture;
    // Uses the same volume as the timed calls, so that the floor's lines match theirs.
    setVolume(handle, VOLUME);
    return capture.Lines();
}

void RunSetVolume(benchmark::State& state, SetVolume setVolume, OVB_t* handle)
{
    // Built before the timing starts, so the capture and its extra call are not part of the
    // figures.
    LineFloor floor(LinesOfOneCall(setVolume, handle));
    PairedTiming::Run(
        state, COMMAND_CALLS_PER_BLOCK, [=] { benchmark::DoNotOptimize(setVolume(handle, VOLUME)); },
        [&floor] { floor.WriteAll(); });
    // Lines per command, as the floor holds what a single call wrote.
    state.counters["lines"] = static_cast<double>(floor.Lines());
}

// The same command with VIDEOBACKEND_LOG_LEVEL=error: its lines dropped.
void RunSetVolumeFiltered(benchmark::State& state, SetVolume setVolume, OVB_t* handle)
{
    LogSettings::Apply("error", nullptr);
    // A plain loop without a floor; Register sets its result against that of SetVolumeLines.
    for (auto _ : state) {
        benchmark::DoNotOptimize(setVolume(handle, VOLUME));
    }
    // Without this the level would stay at "error", and the line benchmarks registered later would
    // have their verbose lines dropped.
    LogSettings::Apply(nullptr, nullptr);
}

// The floor of a line below the level: a call that does nothing, with the
// same arguments, out of line like the plug-in's.
__attribute__((noinline)) void EmptyCall(const char* signature, const char* format, double value)
{
    // Marks each argument as used, so the compiler cannot discard the passing of it.
    benchmark::DoNotOptimize(signature);
    benchmark::DoNotOptimize(format);
    benchmark::DoNotOptimize(value);
}

// One [VERBOSE] line with a number below the level, beside the empty call.
void RunFilteredLine(benchmark::State& state)
{
    LogSettings::Apply("error", nullptr);
    PairedTiming::Run(
        state, FILTERED_CALLS_PER_BLOCK, [] { Log::Verbose(SIGNATURE, MESSAGE, VOLUME); },
        [] { EmptyCall(SIGNATURE, MESSAGE, VOLUME); });
    LogSettings::Apply(nullptr, nullptr);
}

// The ": %f" line with its time and thread name in front
// (VIDEOBACKEND_LOG_TIME), beside one write(2) of a line of that length.
void RunTimedLine(benchmark::State& state, const char* time)
{
    // Must come before RunLine, which captures its sample line on entry: only then do the floor's
    // bytes include the time and thread name.
    LogSettings::ApplyTime(time);
    RunLine(state, [] { Log::Verbose("virtual bool PlaybackController::SetVolume(double)", ": %f", VOLUME); });
    LogSettings::ApplyTime(nullptr);
}

} // namespace

void LogBenchmarks::Register(PlayingElement& element, RatioReporter& reporter)
{
    // The function pointer and the handle are stored with the benchmarks and used when those run,
    // so the element has to stay alive until then.
    const SetVolume setVolume = element.Table().set_volume;
    OVB_t* handle = element.Handle();
    BenchSettings::Paired(benchmark::RegisterBenchmark("SetVolumeLines", RunSetVolume, setVolume, handle));
    reporter.AddPairedRatio("g_set_volume, its diagnostic lines to /dev/null", "SetVolumeLines", LINE_TARGET);
    BenchSettings::Short(benchmark::RegisterBenchmark("SetVolumeFiltered", RunSetVolumeFiltered, setVolume, handle));
    // Finds both results by name, so these strings must match the registered ones.
    reporter.AddRatio("g_set_volume, its lines below the log level", "SetVolumeFiltered", "SetVolumeLines", 0.5);
    BenchSettings::Paired(benchmark::RegisterBenchmark("FilteredLine", RunFilteredLine));
    reporter.AddPairedRatio("a [VERBOSE] line below the log level, against an empty call", "FilteredLine",
        FILTERED_TARGET);
    for (const char* time : { "monotonic", "realtime" }) {
        // Only the first letter is tested: "monotonic" gives LineTimedMonotonic, and a value with
        // another initial gives LineTimedRealtime, so a third value would need its own name.
        const std::string name = std::string("LineTimed") + (time[0] == 'm' ? "Monotonic" : "Realtime");
        BenchSettings::Paired(benchmark::RegisterBenchmark(name.c_str(), RunTimedLine, time));
        reporter.AddPairedRatio(std::string("line, \": %f\" with its ") + time + " time", name, TIMED_LINE_TARGET);
    }
    for (const LineKind& kind : LINE_KINDS) {
        const std::string name = std::string("Line") + kind.name;
        BenchSettings::Paired(benchmark::RegisterBenchmark(name.c_str(), RunLine, kind.write));
        reporter.AddPairedRatio(std::string("line, ") + kind.label, name, LINE_TARGET);
    }
}
