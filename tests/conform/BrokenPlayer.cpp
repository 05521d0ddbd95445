// SPDX-License-Identifier: MIT
// libvornbroken.so: a player library for the conformance tests that breaks
// one rule of the contract. It forwards every vornstbapi_* call to the
// simulator, loaded privately, and delivers the simulator's reports to its
// own client, except for the one rule that VORNBROKEN_FAULT names:
//
//   late-reports        unregistering is ignored: reports go on
//   shuffled-reports    the report that brings 'initializing' comes after the next one
//   caller-thread       reports wait for the next call and come inside it, on the caller's thread
//   seek-while-stopped  vornstbapi_setPositionInSeconds returns 0 while stopped (doing nothing)
//   no-finished         the end skips 'finished': no report of it, the state reads 'playing'
//   stop-ignored        vornstbapi_stop returns 0 and does nothing
//   pause-hangs         vornstbapi_pause never returns
//   pause-refused       vornstbapi_pause returns 1 and does nothing
//   state-playing       the state read always answers 'playing'
//   state-99            the state read answers 99, no state of the header
//   play-exits          vornstbapi_play ends the process with exit(0)
//   load-hangs          loading the library never finishes: its constructor waits for ever
//   load-crashes        loading the library crashes the process: its constructor raises SIGSEGV
//
// Unset or "none", it is the simulator as it is.
//
// Threads and locks: the simulator's reporting thread enters FromSimulator;
// m_Mutex (recursive, so that the client's callback may call the library)
// is held for each delivery to the client and for every change of the
// client's callback, which gives the simulator's own guarantee: once an
// unregistration has returned, the old callback is not running. The
// simulator is never registered with or unregistered from under m_Mutex.
#include "vornsim.h"
#include "vornstbapi.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace {

enum class Fault {
    None,
    LateReports,
    ShuffledReports,
    CallerThread,
    SeekWhileStopped,
    NoFinished,
    StopIgnored,
    PauseHangs,
    PauseRefused,
    StatePlaying,
    State99,
    PlayExits,
    LoadHangs,
    LoadCrashes
};

struct Report {
    vornstbapi_playbackState previous;
    vornstbapi_playbackState next;
    vornstbapi_playbackEvent event;
};

Fault FaultFromEnvironment()
{
    static const struct {
        const char* name;
        Fault fault;
    } FAULTS[] = { { "late-reports", Fault::LateReports }, { "shuffled-reports", Fault::ShuffledReports },
        { "caller-thread", Fault::CallerThread }, { "seek-while-stopped", Fault::SeekWhileStopped },
        { "no-finished", Fault::NoFinished }, { "stop-ignored", Fault::StopIgnored },
        { "pause-hangs", Fault::PauseHangs }, { "pause-refused", Fault::PauseRefused },
        { "state-playing", Fault::StatePlaying }, { "state-99", Fault::State99 }, { "play-exits", Fault::PlayExits },
        { "load-hangs", Fault::LoadHangs }, { "load-crashes", Fault::LoadCrashes } };
    const char* value = std::getenv("VORNBROKEN_FAULT");
    if (value == nullptr || *value == '\0' || std::strcmp(value, "none") == 0)
        return Fault::None;
    for (const auto& entry : FAULTS) {
        if (std::strcmp(value, entry.name) == 0)
            return entry.fault;
    }
    std::fprintf(stderr, "vornbroken: unknown VORNBROKEN_FAULT '%s'\n", value);
    std::abort();
}

class BrokenPlayer {
public:
    static BrokenPlayer& Instance()
    {
        // Never destroyed: the simulator's thread may report while the process exits.
        static BrokenPlayer* player = new BrokenPlayer();
        return *player;
    }

    template <typename Function>
    Function Simulator(const char* name)
    {
        auto function = reinterpret_cast<Function>(dlsym(m_Simulator, name));
        if (function == nullptr) {
            std::fprintf(stderr, "vornbroken: the simulator lacks %s\n", name);
            std::abort();
        }
        return function;
    }

    Fault TheFault() const
    {
        return m_Fault;
    }

    int SetCallback(vornstbapi_playbackEventCallback callback)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (callback == nullptr && m_Fault == Fault::LateReports)
            return 0;
        m_Client = callback;
        m_Waiting.clear();
        return 0;
    }

    // Every call of the client's comes here first: a library that reports
    // only from inside its calls delivers what has come meanwhile.
    void BeforeCall()
    {
        if (m_Fault != Fault::CallerThread)
            return;
        static thread_local bool delivering = false;
        if (delivering)
            return;
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        delivering = true;
        while (!m_Waiting.empty()) {
            Report report = m_Waiting.front();
            m_Waiting.pop_front();
            Deliver(report);
        }
        delivering = false;
    }

private:
    BrokenPlayer()
        : m_Fault(FaultFromEnvironment())
        , m_Simulator(dlopen(VORNSIM_LIBRARY, RTLD_NOW | RTLD_LOCAL))
    {
        if (m_Simulator == nullptr) {
            std::fprintf(stderr, "vornbroken: cannot load %s: %s\n", VORNSIM_LIBRARY, dlerror());
            std::abort();
        }
        Simulator<decltype(&vornstbapi_setPlaybackEventCallback)>("vornstbapi_setPlaybackEventCallback")(
            &BrokenPlayer::FromSimulator);
    }

    static void FromSimulator(vornstbapi_playbackState previous, vornstbapi_playbackState next,
        vornstbapi_playbackEvent event)
    {
        Instance().Receive(Report { previous, next, event });
    }

    void Receive(Report report)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        switch (m_Fault) {
        case Fault::CallerThread:
            if (m_Client != nullptr)
                m_Waiting.push_back(report);
            return;
        case Fault::ShuffledReports:
            if (report.next == VORNSTBAPI_STATE_INITIALIZING && !m_Held) {
                m_Held = report;
                return;
            }
            Deliver(report);
            if (m_Held)
                Deliver(*m_Held);
            m_Held.reset();
            return;
        case Fault::NoFinished:
            if (report.next == VORNSTBAPI_STATE_FINISHED)
                return;
            if (report.previous == VORNSTBAPI_STATE_FINISHED)
                report.previous = VORNSTBAPI_STATE_PLAYING;
            Deliver(report);
            return;
        default:
            Deliver(report);
            return;
        }
    }

    // Under m_Mutex.
    void Deliver(const Report& report)
    {
        if (m_Client != nullptr)
            m_Client(report.previous, report.next, report.event);
    }

    const Fault m_Fault;
    void* const m_Simulator;
    std::recursive_mutex m_Mutex;
    vornstbapi_playbackEventCallback m_Client = nullptr;
    std::deque<Report> m_Waiting;
    std::optional<Report> m_Held;
};

// Runs while the library is being loaded, as a constructor of a box's
// library would that waits for a device or reads a bad pointer.
__attribute__((constructor)) void WhileLoading()
{
    Fault fault = FaultFromEnvironment();
    while (fault == Fault::LoadHangs)
        pause();
    if (fault == Fault::LoadCrashes)
        std::raise(SIGSEGV);
}

template <typename Function>
Function Forwarded(const char* name)
{
    BrokenPlayer& player = BrokenPlayer::Instance();
    player.BeforeCall();
    return player.Simulator<Function>(name);
}

int SimulatorState(vornstbapi_playbackState* state)
{
    return Forwarded<decltype(&vornstbapi_getPlaybackState)>("vornstbapi_getPlaybackState")(state);
}

} // namespace

#define FORWARD(name, params, args)                                               \
    int vornstbapi_##name params                                                  \
    {                                                                             \
        return Forwarded<decltype(&vornstbapi_##name)>("vornstbapi_" #name) args; \
    }

extern "C" {

int vornstbapi_setPlaybackEventCallback(vornstbapi_playbackEventCallback callback)
{
    return BrokenPlayer::Instance().SetCallback(callback);
}

int vornstbapi_getPlaybackState(vornstbapi_playbackState* state)
{
    int result = SimulatorState(state);
    Fault fault = BrokenPlayer::Instance().TheFault();
    if (result == 0 && fault == Fault::NoFinished && *state == VORNSTBAPI_STATE_FINISHED)
        *state = VORNSTBAPI_STATE_PLAYING;
    if (result == 0 && fault == Fault::StatePlaying)
        *state = VORNSTBAPI_STATE_PLAYING;
    if (result == 0 && fault == Fault::State99)
        *state = static_cast<vornstbapi_playbackState>(99);
    return result;
}

int vornstbapi_setPositionInSeconds(int seconds)
{
    vornstbapi_playbackState state = VORNSTBAPI_STATE_STOPPED;
    if (BrokenPlayer::Instance().TheFault() == Fault::SeekWhileStopped && SimulatorState(&state) == 0
        && state == VORNSTBAPI_STATE_STOPPED)
        return 0;
    return Forwarded<decltype(&vornstbapi_setPositionInSeconds)>("vornstbapi_setPositionInSeconds")(seconds);
}

int vornstbapi_stop(void)
{
    if (BrokenPlayer::Instance().TheFault() == Fault::StopIgnored)
        return 0;
    return Forwarded<decltype(&vornstbapi_stop)>("vornstbapi_stop")();
}

int vornstbapi_pause(void)
{
    while (BrokenPlayer::Instance().TheFault() == Fault::PauseHangs)
        pause();
    if (BrokenPlayer::Instance().TheFault() == Fault::PauseRefused)
        return 1;
    return Forwarded<decltype(&vornstbapi_pause)>("vornstbapi_pause")();
}

int vornsim_status(VornSimStatus* status)
{
    return Forwarded<decltype(&vornsim_status)>("vornsim_status")(status);
}

int vornstbapi_play(const char* url)
{
    if (BrokenPlayer::Instance().TheFault() == Fault::PlayExits)
        std::exit(0);
    return Forwarded<decltype(&vornstbapi_play)>("vornstbapi_play")(url);
}

FORWARD(resume, (void), ())
FORWARD(disableSubtitleTrack, (void), ())
FORWARD(getSubtitleTracksDescription, (vornstbapi_subtitleTrack * *tracks, int* count), (tracks, count))
FORWARD(setSubtitleTrack, (int track), (track))
FORWARD(getSubtitleTrack, (int* track), (track))
FORWARD(setDefaultAudioLanguage, (const char* language), (language))
FORWARD(getDefaultAudioLanguage, (char** language), (language))
FORWARD(setDigitalAudioOutput, (int output), (output))
FORWARD(getDigitalAudioOutput, (int* output), (output))
FORWARD(getAudioTracksDescription, (vornstbapi_audioTrack * *tracks, int* count), (tracks, count))
FORWARD(setAudioTrack, (int track), (track))
FORWARD(getAudioTrack, (int* track), (track))
FORWARD(disableMute, (void), ())
FORWARD(enableMute, (void), ())
FORWARD(isMuteEnabled, (int* enabled), (enabled))
FORWARD(setVolume, (int volume), (volume))
FORWARD(getVolume, (int* volume), (volume))
FORWARD(setVideoZoom, (int zoom), (zoom))
FORWARD(getVideoZoom, (int* zoom), (zoom))
FORWARD(setClipRect, (int x, int y, int width, int height), (x, y, width, height))
FORWARD(getClipRect, (int* x, int* y, int* width, int* height), (x, y, width, height))
FORWARD(setWindowRect, (int x, int y, int width, int height), (x, y, width, height))
FORWARD(getWindowRect, (int* x, int* y, int* width, int* height), (x, y, width, height))
FORWARD(enableWindowFullScreen, (void), ())
FORWARD(isWindowFullScreen, (int* fullScreen), (fullScreen))
FORWARD(getPositionInSeconds, (int* seconds), (seconds))
FORWARD(setSpeed, (int speed), (speed))
FORWARD(getSpeed, (int* speed), (speed))
FORWARD(setSpeedAndPositionInSeconds, (int speed, int seconds), (speed, seconds))
FORWARD(canPause, (int* canPause), (canPause))
FORWARD(getLengthInSeconds, (int* seconds), (seconds))
FORWARD(hasLength, (int* hasLength), (hasLength))
FORWARD(setInitialPositionInSeconds, (int seconds), (seconds))
FORWARD(setInitialSpeed, (int speed), (speed))
FORWARD(setRcAutoRepeatPeriod, (int period), (period))
FORWARD(getRcAutoRepeatPeriod, (int* period), (period))
FORWARD(getVideoSize, (int* width, int* height), (width, height))
FORWARD(setColorKey, (int red, int green, int blue), (red, green, blue))
FORWARD(getColorKey, (int* red, int* green, int* blue), (red, green, blue))
FORWARD(setScreenSize, (int code), (code))
FORWARD(getScreenSize, (int* code), (code))
FORWARD(setVideoMode, (int mode), (mode))
FORWARD(getVideoMode, (int* mode), (mode))
FORWARD(setVideoConnector, (int connector), (connector))
FORWARD(getVideoConnector, (int* connector), (connector))
FORWARD(disableVideoOnTop, (void), ())
FORWARD(enableVideoOnTop, (void), ())
FORWARD(isVideoOnTop, (int* onTop), (onTop))
FORWARD(disableVideo, (void), ())
FORWARD(enableVideo, (void), ())
FORWARD(isVideoEnabled, (int* enabled), (enabled))
FORWARD(setAspectRatio, (int ratio), (ratio))
FORWARD(getAspectRatio, (int* ratio), (ratio))

} // extern "C"
