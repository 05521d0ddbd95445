// SPDX-License-Identifier: MIT
// The player library's functions, each one line over the simulated player.
//
// Every call goes through Traced: it runs under the engine's lock after the
// player has caught up with the present, and is traced when asked for.
// Out-pointers that are null are refused with 1 before anything happens.
#include "SimEngine.h"
#include "SimStates.h"
#include "SimTrace.h"
#include "vornstbapi.h"

#include <string>

namespace {

// Turns the player library's C calls into actions on the simulated player and traces their
// outcome. Plain settings pass through SetSetting, SetSwitch and GetSetting to SimSettings, which
// tests the player's state; playback commands and queries go to SimPlayer's own methods; the track
// lists come from the constant tables here. The action's result code is what the caller gets.
// Registering the callback is the exception: it goes straight to the engine and involves no player
// action.
const vornstbapi_audioTrack AUDIO_TRACKS[] = { { 1, "eng" }, { 2, "deu" } };
const vornstbapi_subtitleTrack SUBTITLE_TRACKS[] = { { 1, "eng" } };

// A fold over ||, so it stops at the first null; getClipRect can test its four pointers in one
// call.
template <typename... Pointers>
bool AnyNull(Pointers... pointers)
{
    return ((pointers == nullptr) || ...);
}

// Runs the action first and traces afterwards, because the trace shows what the action wrote
// through the out-pointers. The arguments in args serve the trace only; the action gets its own
// through its captures, so a new function has to name them in both places. A needed level of CALLS
// also lets the host's call observer see the call, EVERYTHING keeps it from the observer.
template <typename Action, typename... Args>
int Traced(int needed, const char* name, Action action, Args... args)
{
    SimEngine& engine = SimEngine::Instance();
    int result = engine.Call(action);
    SimTrace::Call(engine.TraceLevel(), needed, name, result, args...);
    return result;
}

// The usual case, a call that is traced from level 1 on. The first parameter's type, text or
// number, tells the two overloads apart.
template <typename Action, typename... Args>
int Traced(const char* name, Action action, Args... args)
{
    return Traced(SimTrace::CALLS, name, action, args...);
}

// Packs the arguments into the four-element Values, the rest being zero: setVolume(50) passes {
// 50, 0, 0, 0 }, setColorKey(1, 2, 3) passes { 1, 2, 3, 0 }. The state is read inside the action,
// so the test applies to the state the player has at that moment. The same values follow once more
// for the trace.
template <typename... Ints>
int SetSetting(const char* name, SimSetting setting, Ints... values)
{
    return Traced(
        name, [&](SimPlayer& player) { return player.Settings().Set(setting, player.State(), { values... }); },
        values...);
}

// Enable and disable calls: the switch's value is not an argument of theirs.
int SetSwitch(const char* name, SimSetting setting, int value)
{
    // No argument is handed to the trace, so enableMute shows as "enableMute()" and not as
    // "enableMute(1)".
    return Traced(name, [&](SimPlayer& player) { return player.Settings().Set(setting, player.State(), { value }); });
}

// Reads a setting into as many out-pointers as the caller passes. Their order must be the order in
// which the matching set function passes its values, since they are matched by position alone. On
// any result but 0 the targets keep what they held.
template <typename... Outs>
int GetSetting(int needed, const char* name, SimSetting setting, Outs*... outs)
{
    return Traced(
        needed, name,
        [&](SimPlayer& player) {
            // Tested before the setting is read, so one null among several pointers leaves the
            // others unwritten, and the result is 1 even in a state that would give 1000.
            if (AnyNull(outs...))
                return SIM_RC_BAD_ARGUMENT;
            SimSettings::Values values {};
            int result = player.Settings().Get(setting, player.State(), values);
            // The comma fold runs from left to right, so for getClipRect x gets values[0], y
            // values[1], width values[2] and height values[3].
            size_t index = 0;
            if (result == SIM_RC_OK)
                ((*outs = values[index++]), ...);
            return result;
        },
        static_cast<const int*>(outs)...);
}

template <typename... Outs>
int GetSetting(const char* name, SimSetting setting, Outs*... outs)
{
    return GetSetting(SimTrace::CALLS, name, setting, outs...);
}

// For values that the player works out itself rather than keeps in SimSettings. The query gets a
// reference, which is why null must be turned away first; its return value becomes the result of
// the call.
template <typename Query>
int GetValue(int needed, const char* name, int* out, Query query)
{
    return Traced(
        needed, name, [&](SimPlayer& player) { return out == nullptr ? SIM_RC_BAD_ARGUMENT : query(player, *out); },
        static_cast<const int*>(out));
}

template <typename Query>
int GetValue(const char* name, int* out, Query query)
{
    return GetValue(SimTrace::CALLS, name, out, query);
}

// Hands out a constant table while the player is initializing, playing, paused, seeking or
// buffering. In another state, such as stopped, the result is 1000 and both targets stay as they
// were. Size must be the number of records in the table, as nothing here derives it.
template <typename Track>
int GetTracks(const char* name, Track** tracks, int* count, const Track* table, int size)
{
    return Traced(
        name,
        [&](SimPlayer& player) {
            if (AnyNull(tracks, count))
                return SIM_RC_BAD_ARGUMENT;
            if (!SimStateIn(player.State(), SIM_MASK_ACTIVE))
                return SIM_RC_WRONG_STATE;
            // The library owns the records; callers only read them.
            *tracks = const_cast<Track*>(table);
            *count = size;
            return SIM_RC_OK;
        },
        static_cast<const void*>(tracks), static_cast<const int*>(count));
}

} // namespace

extern "C" {

// No player action is needed, so this does without Traced and makes its own trace entry once the
// engine has answered.
int vornstbapi_setPlaybackEventCallback(vornstbapi_playbackEventCallback callback)
{
    SimEngine& engine = SimEngine::Instance();
    int result = engine.SetCallback(callback);
    // A function pointer does not convert to const void* implicitly; the cast lets the trace print
    // it as an address.
    SimTrace::Call(engine.TraceLevel(), SimTrace::CALLS, "setPlaybackEventCallback", result,
        reinterpret_cast<const void*>(callback));
    return result;
}

// Likely to be polled, so it is traced from level 2 on only and is not given to the call observer.
int vornstbapi_getPlaybackState(vornstbapi_playbackState* state)
{
    return Traced(
        SimTrace::EVERYTHING, "getPlaybackState",
        [&](SimPlayer& player) {
            if (state == nullptr)
                return SIM_RC_BAD_ARGUMENT;
            *state = player.State();
            return SIM_RC_OK;
        },
        static_cast<const vornstbapi_playbackState*>(state));
}

// A malformed URL does not make the call itself fail: the result can be 0 while the refusal goes
// to standard error.
int vornstbapi_play(const char* url)
{
    // Filled inside the action and used after it. It is a copy because the player's media may
    // already belong to another playback by the time the message is written.
    std::string refusal;
    int result = Traced(
        "play",
        [&](SimPlayer& player) {
            // The media is looked at only after a result of 0; otherwise it need not be that of
            // this URL.
            int played = player.Play(url);
            if (played == SIM_RC_OK && !player.Media().wellFormed)
                refusal = player.Media().refusal;
            return played;
        },
        url);
    // Always said, traced or not: the playback that follows fails to open.
    if (!refusal.empty())
        SimTrace::Refusal(SimEngine::Instance().TraceLevel(), url, refusal);
    return result;
}

int vornstbapi_pause(void)
{
    return Traced("pause", [](SimPlayer& player) { return player.Pause(); });
}

int vornstbapi_resume(void)
{
    return Traced("resume", [](SimPlayer& player) { return player.Resume(); });
}

int vornstbapi_stop(void)
{
    return Traced("stop", [](SimPlayer& player) { return player.Stop(); });
}

// Shares its setting with setSubtitleTrack, so once accepted, getSubtitleTrack reads the value -1
// in the states that allow reading it.
int vornstbapi_disableSubtitleTrack(void)
{
    return SetSwitch("disableSubtitleTrack", SimSetting::SubtitleTrack, -1);
}

int vornstbapi_getSubtitleTracksDescription(vornstbapi_subtitleTrack** tracks, int* count)
{
    return GetTracks("getSubtitleTracksDescription", tracks, count, SUBTITLE_TRACKS, 1);
}

int vornstbapi_setSubtitleTrack(int track)
{
    return SetSetting("setSubtitleTrack", SimSetting::SubtitleTrack, track);
}

int vornstbapi_getSubtitleTrack(int* track)
{
    return GetSetting("getSubtitleTrack", SimSetting::SubtitleTrack, track);
}

// Null is not tested here but passed on to the player, whose result counts; the trace shows it as
// null.
int vornstbapi_setDefaultAudioLanguage(const char* language)
{
    return Traced(
        "setDefaultAudioLanguage", [&](SimPlayer& player) { return player.SetDefaultAudioLanguage(language); },
        language);
}

// The player sets the caller's pointer itself. On success the trace follows that pointer and
// prints the text in quotes, or null.
int vornstbapi_getDefaultAudioLanguage(char** language)
{
    return Traced(
        "getDefaultAudioLanguage",
        [&](SimPlayer& player) {
            return language == nullptr ? SIM_RC_BAD_ARGUMENT : player.GetDefaultAudioLanguage(*language);
        },
        language);
}

int vornstbapi_setDigitalAudioOutput(int output)
{
    return SetSetting("setDigitalAudioOutput", SimSetting::DigitalAudioOutput, output);
}

int vornstbapi_getDigitalAudioOutput(int* output)
{
    return GetSetting("getDigitalAudioOutput", SimSetting::DigitalAudioOutput, output);
}

// The caller gets a pointer to the static table, the same one each time, and must not free it. The
// 2 has to change along with AUDIO_TRACKS.
int vornstbapi_getAudioTracksDescription(vornstbapi_audioTrack** tracks, int* count)
{
    return GetTracks("getAudioTracksDescription", tracks, count, AUDIO_TRACKS, 2);
}

int vornstbapi_setAudioTrack(int track)
{
    return SetSetting("setAudioTrack", SimSetting::AudioTrack, track);
}

int vornstbapi_getAudioTrack(int* track)
{
    return GetSetting("getAudioTrack", SimSetting::AudioTrack, track);
}

// Both mute switches write the one Mute setting that isMuteEnabled reads, 0 for off and 1 for on.
int vornstbapi_disableMute(void)
{
    return SetSwitch("disableMute", SimSetting::Mute, 0);
}

int vornstbapi_enableMute(void)
{
    return SetSwitch("enableMute", SimSetting::Mute, 1);
}

int vornstbapi_isMuteEnabled(int* enabled)
{
    return GetSetting("isMuteEnabled", SimSetting::Mute, enabled);
}

int vornstbapi_setVolume(int volume)
{
    return SetSetting("setVolume", SimSetting::Volume, volume);
}

int vornstbapi_getVolume(int* volume)
{
    return GetSetting("getVolume", SimSetting::Volume, volume);
}

int vornstbapi_setVideoZoom(int zoom)
{
    return SetSetting("setVideoZoom", SimSetting::VideoZoom, zoom);
}

int vornstbapi_getVideoZoom(int* zoom)
{
    return GetSetting("getVideoZoom", SimSetting::VideoZoom, zoom);
}

int vornstbapi_setClipRect(int x, int y, int width, int height)
{
    return SetSetting("setClipRect", SimSetting::ClipRect, x, y, width, height);
}

int vornstbapi_getClipRect(int* x, int* y, int* width, int* height)
{
    return GetSetting("getClipRect", SimSetting::ClipRect, x, y, width, height);
}

// A window of its own ends full-screen display.
int vornstbapi_setWindowRect(int x, int y, int width, int height)
{
    return Traced(
        "setWindowRect",
        [&](SimPlayer& player) {
            // Both settings change within one action. A refused rectangle leaves full-screen
            // display as it was; after an accepted one FullScreen is cleared with Poke, which
            // applies no state test that could refuse it.
            int result = player.Settings().Set(SimSetting::WindowRect, player.State(), { x, y, width, height });
            if (result == SIM_RC_OK)
                player.Settings().Poke(SimSetting::FullScreen, { 0 });
            return result;
        },
        x, y, width, height);
}

int vornstbapi_getWindowRect(int* x, int* y, int* width, int* height)
{
    return GetSetting("getWindowRect", SimSetting::WindowRect, x, y, width, height);
}

// Leaves the window rectangle alone, so getWindowRect still has the earlier one to report.
int vornstbapi_enableWindowFullScreen(void)
{
    return SetSwitch("enableWindowFullScreen", SimSetting::FullScreen, 1);
}

int vornstbapi_isWindowFullScreen(int* fullScreen)
{
    return GetSetting("isWindowFullScreen", SimSetting::FullScreen, fullScreen);
}

// Like getPlaybackState a frequent read, hence the higher trace level.
int vornstbapi_getPositionInSeconds(int* seconds)
{
    return GetValue(SimTrace::EVERYTHING, "getPositionInSeconds", seconds,
        [](SimPlayer& player, int& out) { return player.GetPositionInSeconds(out); });
}

int vornstbapi_setSpeed(int speed)
{
    return Traced(
        "setSpeed", [&](SimPlayer& player) { return player.SetSpeed(speed); }, speed);
}

int vornstbapi_getSpeed(int* speed)
{
    return GetValue("getSpeed", speed, [](SimPlayer& player, int& out) { return player.GetSpeed(out); });
}

// Hands both values to the player in one action, so no other call can come between the speed and
// the position.
int vornstbapi_setSpeedAndPositionInSeconds(int speed, int seconds)
{
    return Traced(
        "setSpeedAndPositionInSeconds",
        [&](SimPlayer& player) { return player.SetSpeedAndPositionInSeconds(speed, seconds); }, speed, seconds);
}

int vornstbapi_setPositionInSeconds(int seconds)
{
    return Traced(
        "setPositionInSeconds", [&](SimPlayer& player) { return player.SetPositionInSeconds(seconds); }, seconds);
}

int vornstbapi_canPause(int* canPause)
{
    return GetValue("canPause", canPause, [](SimPlayer& player, int& out) { return player.CanPause(out); });
}

int vornstbapi_getLengthInSeconds(int* seconds)
{
    return GetValue("getLengthInSeconds", seconds,
        [](SimPlayer& player, int& out) { return player.GetLengthInSeconds(out); });
}

int vornstbapi_hasLength(int* hasLength)
{
    return GetValue("hasLength", hasLength, [](SimPlayer& player, int& out) { return player.HasLength(out); });
}

int vornstbapi_setInitialPositionInSeconds(int seconds)
{
    return SetSetting("setInitialPositionInSeconds", SimSetting::InitialPosition, seconds);
}

int vornstbapi_setInitialSpeed(int speed)
{
    return SetSetting("setInitialSpeed", SimSetting::InitialSpeed, speed);
}

int vornstbapi_setRcAutoRepeatPeriod(int period)
{
    return SetSetting("setRcAutoRepeatPeriod", SimSetting::RcAutoRepeatPeriod, period);
}

int vornstbapi_getRcAutoRepeatPeriod(int* period)
{
    return GetSetting("getRcAutoRepeatPeriod", SimSetting::RcAutoRepeatPeriod, period);
}

// There is no state test: with two valid pointers the result is 0, whatever the player is doing,
// and the size is what the player reports at that time.
int vornstbapi_getVideoSize(int* width, int* height)
{
    return Traced(
        "getVideoSize",
        [&](SimPlayer& player) {
            if (AnyNull(width, height))
                return SIM_RC_BAD_ARGUMENT;
            player.GetVideoSize(*width, *height);
            return SIM_RC_OK;
        },
        static_cast<const int*>(width), static_cast<const int*>(height));
}

int vornstbapi_setColorKey(int red, int green, int blue)
{
    return SetSetting("setColorKey", SimSetting::ColorKey, red, green, blue);
}

int vornstbapi_getColorKey(int* red, int* green, int* blue)
{
    return GetSetting("getColorKey", SimSetting::ColorKey, red, green, blue);
}

int vornstbapi_setScreenSize(int code)
{
    return SetSetting("setScreenSize", SimSetting::ScreenSize, code);
}

int vornstbapi_getScreenSize(int* code)
{
    return GetSetting("getScreenSize", SimSetting::ScreenSize, code);
}

int vornstbapi_setVideoMode(int mode)
{
    return SetSetting("setVideoMode", SimSetting::VideoMode, mode);
}

int vornstbapi_getVideoMode(int* mode)
{
    return GetSetting("getVideoMode", SimSetting::VideoMode, mode);
}

int vornstbapi_setVideoConnector(int connector)
{
    return SetSetting("setVideoConnector", SimSetting::VideoConnector, connector);
}

int vornstbapi_getVideoConnector(int* connector)
{
    return GetSetting("getVideoConnector", SimSetting::VideoConnector, connector);
}

// The on and off functions for display on top differ only in the value stored, as do those for
// mute and video.
int vornstbapi_disableVideoOnTop(void)
{
    return SetSwitch("disableVideoOnTop", SimSetting::VideoOnTop, 0);
}

int vornstbapi_enableVideoOnTop(void)
{
    return SetSwitch("enableVideoOnTop", SimSetting::VideoOnTop, 1);
}

int vornstbapi_isVideoOnTop(int* onTop)
{
    return GetSetting("isVideoOnTop", SimSetting::VideoOnTop, onTop);
}

int vornstbapi_disableVideo(void)
{
    return SetSwitch("disableVideo", SimSetting::VideoEnabled, 0);
}

int vornstbapi_enableVideo(void)
{
    return SetSwitch("enableVideo", SimSetting::VideoEnabled, 1);
}

int vornstbapi_isVideoEnabled(int* enabled)
{
    return GetSetting("isVideoEnabled", SimSetting::VideoEnabled, enabled);
}

int vornstbapi_setAspectRatio(int ratio)
{
    return SetSetting("setAspectRatio", SimSetting::AspectRatio, ratio);
}

int vornstbapi_getAspectRatio(int* ratio)
{
    return GetSetting("getAspectRatio", SimSetting::AspectRatio, ratio);
}

} // extern "C"
