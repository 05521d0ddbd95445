#include "MinimalPlayer.h"

#include <atomic>

namespace {

std::atomic<int> g_state(VORNSTBAPI_STATE_STOPPED);
std::atomic<vornstbapi_playbackEventCallback> g_callback(nullptr);

const int SCREEN_SIZE_CODE = 4;
const int VIDEO_MODE = 7;

int Out(int* value, int given)
{
    if (value != nullptr) {
        *value = given;
    }
    return 0;
}

int Out2(int* first, int* second)
{
    Out(first, 0);
    return Out(second, 0);
}

int Out3(int* first, int* second, int* third)
{
    Out(first, 0);
    return Out2(second, third);
}

int MoveTo(vornstbapi_playbackState state)
{
    MinimalPlayer::SetState(state);
    return 0;
}

} // namespace

void MinimalPlayer::SetState(vornstbapi_playbackState state)
{
    g_state.store(state, std::memory_order_relaxed);
}

vornstbapi_playbackState MinimalPlayer::State()
{
    return static_cast<vornstbapi_playbackState>(g_state.load(std::memory_order_relaxed));
}

bool MinimalPlayer::Report(vornstbapi_playbackState previous, vornstbapi_playbackState next,
    vornstbapi_playbackEvent event)
{
    const vornstbapi_playbackEventCallback callback = g_callback.load();
    if (callback == nullptr) {
        return false;
    }
    callback(previous, next, event);
    return true;
}

// clang-format off
extern "C" {

int vornstbapi_setPlaybackEventCallback(vornstbapi_playbackEventCallback callback) { g_callback = callback; return 0; }
int vornstbapi_getPlaybackState(vornstbapi_playbackState* state) { *state = MinimalPlayer::State(); return 0; }

int vornstbapi_play(const char*) { return MoveTo(VORNSTBAPI_STATE_PLAYING); }
int vornstbapi_pause(void) { return MoveTo(VORNSTBAPI_STATE_PAUSED); }
int vornstbapi_resume(void) { return MoveTo(VORNSTBAPI_STATE_PLAYING); }
int vornstbapi_stop(void) { return MoveTo(VORNSTBAPI_STATE_STOPPED); }

int vornstbapi_disableSubtitleTrack(void) { return 0; }
int vornstbapi_getSubtitleTracksDescription(vornstbapi_subtitleTrack**, int* count) { return Out(count, 0); }
int vornstbapi_setSubtitleTrack(int) { return 0; }
int vornstbapi_getSubtitleTrack(int* track) { return Out(track, 0); }
int vornstbapi_setDefaultAudioLanguage(const char*) { return 0; }
int vornstbapi_getDefaultAudioLanguage(char**) { return 0; }
int vornstbapi_setDigitalAudioOutput(int) { return 0; }
int vornstbapi_getDigitalAudioOutput(int* output) { return Out(output, 0); }
int vornstbapi_getAudioTracksDescription(vornstbapi_audioTrack**, int* count) { return Out(count, 0); }
int vornstbapi_setAudioTrack(int) { return 0; }
int vornstbapi_getAudioTrack(int* track) { return Out(track, 0); }
int vornstbapi_disableMute(void) { return 0; }
int vornstbapi_enableMute(void) { return 0; }
int vornstbapi_isMuteEnabled(int* enabled) { return Out(enabled, 0); }
int vornstbapi_setVolume(int) { return 0; }
int vornstbapi_getVolume(int* volume) { return Out(volume, 0); }

int vornstbapi_setVideoZoom(int) { return 0; }
int vornstbapi_getVideoZoom(int* zoom) { return Out(zoom, 0); }
int vornstbapi_setClipRect(int, int, int, int) { return 0; }
int vornstbapi_getClipRect(int* x, int* y, int* width, int* height) { Out2(x, y); return Out2(width, height); }
int vornstbapi_setWindowRect(int, int, int, int) { return 0; }
int vornstbapi_getWindowRect(int* x, int* y, int* width, int* height) { Out2(x, y); return Out2(width, height); }
int vornstbapi_enableWindowFullScreen(void) { return 0; }
int vornstbapi_isWindowFullScreen(int* fullScreen) { return Out(fullScreen, 0); }

int vornstbapi_getPositionInSeconds(int* seconds) { return Out(seconds, MinimalPlayer::POSITION_SECONDS); }
int vornstbapi_setSpeed(int) { return 0; }
int vornstbapi_getSpeed(int* speed) { return Out(speed, 0); }
int vornstbapi_setSpeedAndPositionInSeconds(int, int) { return 0; }
int vornstbapi_setPositionInSeconds(int) { return 0; }
int vornstbapi_canPause(int* canPause) { return Out(canPause, 1); }
int vornstbapi_getLengthInSeconds(int* seconds) { return Out(seconds, MinimalPlayer::LENGTH_SECONDS); }
int vornstbapi_hasLength(int* hasLength) { return Out(hasLength, 1); }
int vornstbapi_setInitialPositionInSeconds(int) { return 0; }
int vornstbapi_setInitialSpeed(int) { return 0; }

int vornstbapi_setRcAutoRepeatPeriod(int) { return 0; }
int vornstbapi_getRcAutoRepeatPeriod(int* period) { return Out(period, 0); }
int vornstbapi_getVideoSize(int* width, int* height) { return Out2(width, height); }
int vornstbapi_setColorKey(int, int, int) { return 0; }
int vornstbapi_getColorKey(int* red, int* green, int* blue) { return Out3(red, green, blue); }
int vornstbapi_setScreenSize(int) { return 0; }
int vornstbapi_getScreenSize(int* code) { return Out(code, SCREEN_SIZE_CODE); }
int vornstbapi_setVideoMode(int) { return 0; }
int vornstbapi_getVideoMode(int* mode) { return Out(mode, VIDEO_MODE); }
int vornstbapi_setVideoConnector(int) { return 0; }
int vornstbapi_getVideoConnector(int* connector) { return Out(connector, 0); }
int vornstbapi_disableVideoOnTop(void) { return 0; }
int vornstbapi_enableVideoOnTop(void) { return 0; }
int vornstbapi_isVideoOnTop(int* onTop) { return Out(onTop, 0); }
int vornstbapi_disableVideo(void) { return 0; }
int vornstbapi_enableVideo(void) { return 0; }
int vornstbapi_isVideoEnabled(int* enabled) { return Out(enabled, 1); }
int vornstbapi_setAspectRatio(int) { return 0; }
int vornstbapi_getAspectRatio(int* ratio) { return Out(ratio, 0); }

} // extern "C"
// clang-format on
