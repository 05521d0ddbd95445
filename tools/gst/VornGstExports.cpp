// SPDX-License-Identifier: MIT
// The player library's functions, each one line over the GStreamer player.
//
// Out-pointers that are null are refused with 1 before anything happens;
// a call that fails leaves its outputs alone.
#include "VgPlayer.h"
#include "VgStates.h"
#include "VgTrace.h"
#include "vornstbapi.h"

namespace {

// Maps the C interface onto the single player and keeps no state of its own. Calls that change
// something pass through Traced, which prints their name and result; queries are not traced. Plain
// settings go through StoreSetting and ReadSetting under their VgSetting key, while answers that
// the player gives through a method of its own mostly go through ReadValue. The player's result
// codes are returned unchanged.
VgPlayer& Player()
{
    return VgPlayer::Instance();
}

// The fold stops at the first null pointer and takes pointers of different types, as the track
// queries need.
template <typename... Pointers>
bool AnyNull(Pointers... pointers)
{
    return ((pointers == nullptr) || ...);
}

// The result is an argument, so the player's call has finished before the line is written. A
// report that the call posted comes from another thread and may be printed ahead of it.
int Traced(const char* name, int result)
{
    VgTrace::Line(Player().TraceLevel(), VgTrace::COMMANDS, "%s = %d", name, result);
    return result;
}

template <typename... Ints>
int StoreSetting(const char* name, VgSetting setting, Ints... values)
{
    // The braces build the four-int array in argument order and zero the rest: a volume of 50
    // becomes 50, 0, 0, 0. More than four values would not compile.
    return Traced(name, Player().Store(setting, { values... }));
}

template <typename... Outs>
int ReadSetting(VgSetting setting, Outs*... outs)
{
    if (AnyNull(outs...))
        return VgStates::BAD_ARGUMENT;
    VgSettings::Values values {};
    int result = Player().Read(setting, values);
    std::size_t index = 0;
    // The comma fold runs left to right, so each output takes the next value: the initial window
    // rectangle gives x 0, y 0, width 1280, height 720. The number of outputs must match the count
    // in the setting's rule and never exceed four.
    if (result == VgStates::OK)
        ((*outs = values[index++]), ...);
    return result;
}

template <typename Query>
int ReadValue(int* out, Query query)
{
    if (out == nullptr)
        return VgStates::BAD_ARGUMENT;
    // The query writes to a local, so the caller's variable changes only when the result is 0.
    int value = 0;
    int result = query(value);
    if (result == VgStates::OK)
        *out = value;
    return result;
}

} // namespace

extern "C" {

int vornstbapi_setPlaybackEventCallback(vornstbapi_playbackEventCallback callback)
{
    return Traced("setPlaybackEventCallback", Player().SetCallback(callback));
}

int vornstbapi_getPlaybackState(vornstbapi_playbackState* state)
{
    // The state can be asked for at any time, so a null pointer is the only cause of a refusal.
    if (state == nullptr)
        return VgStates::BAD_ARGUMENT;
    *state = Player().State();
    return VgStates::OK;
}

int vornstbapi_play(const char* url)
{
    // The player queues the opening for its pipeline thread and does not wait for it. A result of
    // 0 therefore means that the call was accepted, not that the media is open; the outcome
    // arrives as a report.
    return Traced("play", Player().Play(url));
}

int vornstbapi_pause(void)
{
    return Traced("pause", Player().Pause());
}

int vornstbapi_resume(void)
{
    return Traced("resume", Player().Resume());
}

int vornstbapi_stop(void)
{
    return Traced("stop", Player().Stop());
}

int vornstbapi_disableSubtitleTrack(void)
{
    // Track -1 stands for no subtitles, which is also what the player starts with.
    return Traced("disableSubtitleTrack", Player().SelectTrack(false, -1));
}

int vornstbapi_getSubtitleTracksDescription(vornstbapi_subtitleTrack** tracks, int* count)
{
    // The conditional matters: the pointers are dereferenced to form references only after both
    // have passed the null test.
    return AnyNull(tracks, count) ? VgStates::BAD_ARGUMENT : Player().SubtitleTracks(*tracks, *count);
}

int vornstbapi_setSubtitleTrack(int track)
{
    return Traced("setSubtitleTrack", Player().SelectTrack(false, track));
}

int vornstbapi_getSubtitleTrack(int* track)
{
    // The flag picks the kind of track: false for subtitles, true for audio. Swapping it would
    // compile and silently answer for the other kind.
    return ReadValue(track, [](int& value) { return Player().SelectedTrack(false, value); });
}

int vornstbapi_setDefaultAudioLanguage(const char* language)
{
    return Traced("setDefaultAudioLanguage", Player().SetDefaultAudioLanguage(language));
}

int vornstbapi_getDefaultAudioLanguage(char** language)
{
    return language == nullptr ? VgStates::BAD_ARGUMENT : Player().GetDefaultAudioLanguage(*language);
}

int vornstbapi_setDigitalAudioOutput(int output)
{
    return StoreSetting("setDigitalAudioOutput", VgSetting::DigitalAudioOutput, output);
}

int vornstbapi_getDigitalAudioOutput(int* output)
{
    return ReadSetting(VgSetting::DigitalAudioOutput, output);
}

int vornstbapi_getAudioTracksDescription(vornstbapi_audioTrack** tracks, int* count)
{
    return AnyNull(tracks, count) ? VgStates::BAD_ARGUMENT : Player().AudioTracks(*tracks, *count);
}

int vornstbapi_setAudioTrack(int track)
{
    return Traced("setAudioTrack", Player().SelectTrack(true, track));
}

int vornstbapi_getAudioTrack(int* track)
{
    return ReadValue(track, [](int& value) { return Player().SelectedTrack(true, value); });
}

int vornstbapi_disableMute(void)
{
    // Muting is a setting of its own, so the stored volume is still there when the sound comes
    // back. The value is always in range; only the state can refuse it.
    return StoreSetting("disableMute", VgSetting::Mute, 0);
}

int vornstbapi_enableMute(void)
{
    return StoreSetting("enableMute", VgSetting::Mute, 1);
}

int vornstbapi_isMuteEnabled(int* enabled)
{
    return ReadSetting(VgSetting::Mute, enabled);
}

int vornstbapi_setVolume(int volume)
{
    // The rule allows 0 to 10000 and starts at 100, so the upper limit is far above the initial
    // value.
    return StoreSetting("setVolume", VgSetting::Volume, volume);
}

int vornstbapi_getVolume(int* volume)
{
    return ReadSetting(VgSetting::Volume, volume);
}

int vornstbapi_setVideoZoom(int zoom)
{
    return StoreSetting("setVideoZoom", VgSetting::VideoZoom, zoom);
}

int vornstbapi_getVideoZoom(int* zoom)
{
    return ReadSetting(VgSetting::VideoZoom, zoom);
}

int vornstbapi_setClipRect(int x, int y, int width, int height)
{
    // Each of the four numbers is checked by itself against 0 to 4096.
    return StoreSetting("setClipRect", VgSetting::ClipRect, x, y, width, height);
}

int vornstbapi_getClipRect(int* x, int* y, int* width, int* height)
{
    return ReadSetting(VgSetting::ClipRect, x, y, width, height);
}

int vornstbapi_setWindowRect(int x, int y, int width, int height)
{
    return StoreSetting("setWindowRect", VgSetting::WindowRect, x, y, width, height);
}

int vornstbapi_getWindowRect(int* x, int* y, int* width, int* height)
{
    return ReadSetting(VgSetting::WindowRect, x, y, width, height);
}

int vornstbapi_enableWindowFullScreen(void)
{
    return StoreSetting("enableWindowFullScreen", VgSetting::FullScreen, 1);
}

int vornstbapi_isWindowFullScreen(int* fullScreen)
{
    return ReadSetting(VgSetting::FullScreen, fullScreen);
}

int vornstbapi_getPositionInSeconds(int* seconds)
{
    return ReadValue(seconds, [](int& value) { return Player().GetPosition(value); });
}

int vornstbapi_setSpeed(int speed)
{
    return Traced("setSpeed", Player().SetSpeed(speed));
}

int vornstbapi_getSpeed(int* speed)
{
    return ReadValue(speed, [](int& value) { return Player().GetSpeed(value); });
}

int vornstbapi_setSpeedAndPositionInSeconds(int speed, int seconds)
{
    // Both arguments are ints and the speed comes first; a swapped pair would compile. One call
    // hands both to the player, so no other call can come between the two changes.
    return Traced("setSpeedAndPositionInSeconds", Player().SetSpeedAndPosition(speed, seconds));
}

int vornstbapi_setPositionInSeconds(int seconds)
{
    return Traced("setPositionInSeconds", Player().SetPosition(seconds));
}

int vornstbapi_canPause(int* canPause)
{
    return ReadValue(canPause, [](int& value) { return Player().CanPause(value); });
}

int vornstbapi_getLengthInSeconds(int* seconds)
{
    return ReadValue(seconds, [](int& value) { return Player().GetLength(value); });
}

int vornstbapi_hasLength(int* hasLength)
{
    return ReadValue(hasLength, [](int& value) { return Player().HasLength(value); });
}

int vornstbapi_setInitialPositionInSeconds(int seconds)
{
    // Taken only while stopped or initializing, since it concerns where a playback begins; later
    // the rule answers 1000.
    return StoreSetting("setInitialPositionInSeconds", VgSetting::InitialPosition, seconds);
}

int vornstbapi_setInitialSpeed(int speed)
{
    // The rule accepts -8192 to 8192, starting from 256, in the same two states as the initial
    // position.
    return StoreSetting("setInitialSpeed", VgSetting::InitialSpeed, speed);
}

int vornstbapi_setRcAutoRepeatPeriod(int period)
{
    return StoreSetting("setRcAutoRepeatPeriod", VgSetting::RcAutoRepeatPeriod, period);
}

int vornstbapi_getRcAutoRepeatPeriod(int* period)
{
    return ReadSetting(VgSetting::RcAutoRepeatPeriod, period);
}

int vornstbapi_getVideoSize(int* width, int* height)
{
    if (AnyNull(width, height))
        return VgStates::BAD_ARGUMENT;
    // The player's method returns nothing, so with valid pointers the result is 0 in every state.
    Player().GetVideoSize(*width, *height);
    return VgStates::OK;
}

int vornstbapi_setColorKey(int red, int green, int blue)
{
    // Three values fill the first three places; the fourth stays 0 and is never checked, because
    // the rule's count is 3.
    return StoreSetting("setColorKey", VgSetting::ColorKey, red, green, blue);
}

int vornstbapi_getColorKey(int* red, int* green, int* blue)
{
    return ReadSetting(VgSetting::ColorKey, red, green, blue);
}

int vornstbapi_setScreenSize(int code)
{
    // From the colour key on, the rules accept every state, so these settings can be made before
    // anything plays and only a value out of range is refused.
    return StoreSetting("setScreenSize", VgSetting::ScreenSize, code);
}

int vornstbapi_getScreenSize(int* code)
{
    return ReadSetting(VgSetting::ScreenSize, code);
}

int vornstbapi_setVideoMode(int mode)
{
    return StoreSetting("setVideoMode", VgSetting::VideoMode, mode);
}

int vornstbapi_getVideoMode(int* mode)
{
    return ReadSetting(VgSetting::VideoMode, mode);
}

int vornstbapi_setVideoConnector(int connector)
{
    return StoreSetting("setVideoConnector", VgSetting::VideoConnector, connector);
}

int vornstbapi_getVideoConnector(int* connector)
{
    return ReadSetting(VgSetting::VideoConnector, connector);
}

int vornstbapi_disableVideoOnTop(void)
{
    // Both 0 and 1 are in range and every state is accepted, so the rule never refuses this pair
    // of calls.
    return StoreSetting("disableVideoOnTop", VgSetting::VideoOnTop, 0);
}

int vornstbapi_enableVideoOnTop(void)
{
    return StoreSetting("enableVideoOnTop", VgSetting::VideoOnTop, 1);
}

int vornstbapi_isVideoOnTop(int* onTop)
{
    return ReadSetting(VgSetting::VideoOnTop, onTop);
}

int vornstbapi_disableVideo(void)
{
    return StoreSetting("disableVideo", VgSetting::VideoEnabled, 0);
}

int vornstbapi_enableVideo(void)
{
    return StoreSetting("enableVideo", VgSetting::VideoEnabled, 1);
}

int vornstbapi_isVideoEnabled(int* enabled)
{
    return ReadSetting(VgSetting::VideoEnabled, enabled);
}

int vornstbapi_setAspectRatio(int ratio)
{
    // The rule takes 0 to 3; a value of 4 gives 1 and the earlier ratio stays readable.
    return StoreSetting("setAspectRatio", VgSetting::AspectRatio, ratio);
}

int vornstbapi_getAspectRatio(int* ratio)
{
    return ReadSetting(VgSetting::AspectRatio, ratio);
}

} // extern "C"
