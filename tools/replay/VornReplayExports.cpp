// SPDX-License-Identifier: MIT
// The player library's functions and the replay library's own, each one
// line over the replay player. Out-pointers that are null are refused
// with 1, as a box's library does.
#include "ReplayPlayer.h"
#include "vornreplay.h"
#include "vornstbapi.h"

#include <string>
#include <vector>

namespace {

// Puts C functions over the single ReplayPlayer. Setters store integer lists in the player under a
// name, and the matching getters read that name back, so the name string is all that ties a pair
// together. Calls that change playback go through Transition, tagged with the VornAnswers call
// they stand for, and their result comes from the player. The vornreplay_ functions load the
// reports to be replayed and follow how they are used up.
const vornstbapi_audioTrack AUDIO_TRACKS[] = { { 1, "und" } };
const vornstbapi_subtitleTrack SUBTITLE_TRACKS[] = { { 1, "und" } };
char g_language[] = "und";

ReplayPlayer& Player()
{
    return ReplayPlayer::Instance();
}

// Packs the arguments into one list in call order, which is the order Get hands them back in. The
// result is 0 whatever the values, as no range is checked here.
template <typename... Ints>
int Set(const char* name, Ints... values)
{
    Player().Set(name, { values... });
    return 0;
}

template <typename... Pointers>
bool AnyNull(Pointers... pointers)
{
    // The fold stops at the first null pointer.
    return (false || ... || (pointers == nullptr));
}

// Reads back what was set under `name`, else the defaults.
template <typename... Outs>
int Get(const char* name, std::vector<int> defaults, Outs*... outs)
{
    // The pointers are tested together before the first write, so a refused call leaves the
    // caller's other variables as they were.
    if (AnyNull(outs...))
        return 1;
    std::vector<int> values = Player().Get(name, defaults);
    // The comma fold runs left to right, so the first pointer takes values[0], the second
    // values[1] and so on. For the window default { 0, 0, 1280, 720 } that gives x 0, y 0, width
    // 1280, height 720. A list shorter than the pointers fills the rest with 0 instead of reading
    // past its end.
    size_t index = 0;
    ((*outs = index < values.size() ? values[index++] : 0), ...);
    return 0;
}

// Hands out the static table itself, not a copy. The cast only fits the API's non-const signature:
// the entries are const, so a caller must neither write to them nor free them. The count is fixed
// at 1 and has to change with the tables if they grow.
template <typename Track>
int Tracks(Track** tracks, int* count, const Track* table)
{
    if (tracks == nullptr || count == nullptr)
        return 1;
    *tracks = const_cast<Track*>(table);
    *count = 1;
    return 0;
}

} // namespace

extern "C" {

int vornreplay_load(const VornReplayReport* reports, int count)
{
    return Player().Load(reports, count);
}
void vornreplay_set_event_counter(vornreplay_event_counter counter, void* user)
{
    Player().SetEventCounter(counter, user);
}
void vornreplay_call_begins(int call)
{
    Player().CallBegins(call);
}
int vornreplay_reports_left(int call)
{
    return Player().ReportsLeft(call);
}
int vornreplay_unanswered(void)
{
    return Player().Unanswered();
}

int vornstbapi_setPlaybackEventCallback(vornstbapi_playbackEventCallback callback)
{
    return Player().SetCallback(callback);
}
int vornstbapi_getPlaybackState(vornstbapi_playbackState* state)
{
    if (state == nullptr)
        return 1;
    *state = Player().State();
    return 0;
}
int vornstbapi_play(const char* url)
{
    // Play is the one transition that carries a URL; pause, resume and stop leave the further
    // arguments to their defaults.
    return Player().Transition(VornAnswers::CALL_PLAY, url);
}
int vornstbapi_pause(void)
{
    return Player().Transition(VornAnswers::CALL_PAUSE);
}
int vornstbapi_resume(void)
{
    return Player().Transition(VornAnswers::CALL_RESUME);
}
int vornstbapi_stop(void)
{
    return Player().Transition(VornAnswers::CALL_STOP);
}

int vornstbapi_disableSubtitleTrack(void)
{
    // Shares its name with the setter, so switching subtitles off reads back as track 0, which is
    // also the answer before a track was set.
    return Set("subtitleTrack", 0);
}
int vornstbapi_getSubtitleTracksDescription(vornstbapi_subtitleTrack** tracks, int* count)
{
    return Tracks(tracks, count, SUBTITLE_TRACKS);
}
int vornstbapi_setSubtitleTrack(int track)
{
    return Set("subtitleTrack", track);
}
int vornstbapi_getSubtitleTrack(int* track)
{
    return Get("subtitleTrack", { 0 }, track);
}
int vornstbapi_setDefaultAudioLanguage(const char*)
{
    return 0;
}
// The caller receives the address of a static buffer, so it must not free it, and each call yields
// the same pointer.
int vornstbapi_getDefaultAudioLanguage(char** language)
{
    if (language == nullptr)
        return 1;
    *language = g_language;
    return 0;
}
int vornstbapi_setDigitalAudioOutput(int output)
{
    return Set("digitalAudioOutput", output);
}
int vornstbapi_getDigitalAudioOutput(int* output)
{
    return Get("digitalAudioOutput", { 0 }, output);
}
int vornstbapi_getAudioTracksDescription(vornstbapi_audioTrack** tracks, int* count)
{
    return Tracks(tracks, count, AUDIO_TRACKS);
}
int vornstbapi_setAudioTrack(int track)
{
    return Set("audioTrack", track);
}
int vornstbapi_getAudioTrack(int* track)
{
    // The default 1 matches the number in the single AUDIO_TRACKS entry.
    return Get("audioTrack", { 1 }, track);
}
int vornstbapi_disableMute(void)
{
    // Disable and enable write 0 and 1 under one name, so the later call wins and repeating one
    // changes nothing.
    return Set("mute", 0);
}
int vornstbapi_enableMute(void)
{
    return Set("mute", 1);
}
int vornstbapi_isMuteEnabled(int* enabled)
{
    return Get("mute", { 0 }, enabled);
}
int vornstbapi_setVolume(int volume)
{
    return Set("volume", volume);
}
int vornstbapi_getVolume(int* volume)
{
    return Get("volume", { 100 }, volume);
}

int vornstbapi_setVideoZoom(int zoom)
{
    return Set("zoom", zoom);
}
int vornstbapi_getVideoZoom(int* zoom)
{
    return Get("zoom", { 0 }, zoom);
}
int vornstbapi_setClipRect(int x, int y, int width, int height)
{
    return Set("clip", x, y, width, height);
}
int vornstbapi_getClipRect(int* x, int* y, int* width, int* height)
{
    // Clip and window are stored under separate names, so setting one rectangle does not overwrite
    // the other's values.
    return Get("clip", { 0, 0, 1280, 720 }, x, y, width, height);
}
int vornstbapi_setWindowRect(int x, int y, int width, int height)
{
    return Set("window", x, y, width, height);
}
int vornstbapi_getWindowRect(int* x, int* y, int* width, int* height)
{
    return Get("window", { 0, 0, 1280, 720 }, x, y, width, height);
}
int vornstbapi_enableWindowFullScreen(void)
{
    return Set("fullScreen", 1);
}
int vornstbapi_isWindowFullScreen(int* fullScreen)
{
    return Get("fullScreen", { 0 }, fullScreen);
}

int vornstbapi_getPositionInSeconds(int* seconds)
{
    // Position takes a reference, so the null test has to come before the pointer is dereferenced.
    return seconds == nullptr ? 1 : Player().Position(*seconds);
}
int vornstbapi_setSpeed(int speed)
{
    return Set("speed", speed);
}
int vornstbapi_getSpeed(int* speed)
{
    return Get("speed", { 256 }, speed);
}
int vornstbapi_setSpeedAndPositionInSeconds(int speed, int seconds)
{
    // The speed is stored before the seek begins, so whatever the seek sets off already finds the
    // new value. Only the seek's result is returned, and the speed stays stored whatever that
    // result is.
    Set("speed", speed);
    return Player().Transition(VornAnswers::CALL_SEEK, nullptr, seconds);
}
int vornstbapi_setPositionInSeconds(int seconds)
{
    // The null stands in the URL's place, which a seek does not use; the stored speed is left
    // alone.
    return Player().Transition(VornAnswers::CALL_SEEK, nullptr, seconds);
}
int vornstbapi_canPause(int* canPause)
{
    // No setter here writes this name, so the default 1 is the answer unless the player itself
    // holds a value for it.
    return Get("canPause", { 1 }, canPause);
}
int vornstbapi_getLengthInSeconds(int* seconds)
{
    return seconds == nullptr ? 1 : Player().Length(*seconds);
}
int vornstbapi_hasLength(int* hasLength)
{
    // Starts at 0 so that a Length call that writes nothing counts as having no length.
    int length = 0;
    if (hasLength == nullptr)
        return 1;
    // The result of Length is not passed on: a missing length is an answer here, not an error. A
    // length of 90 gives 1, while 0 or a negative one gives 0.
    Player().Length(length);
    *hasLength = length > 0 ? 1 : 0;
    return 0;
}
int vornstbapi_setInitialPositionInSeconds(int seconds)
{
    // Only stores the number; unlike vornstbapi_setPositionInSeconds it starts no seek.
    return Set("initialPosition", seconds);
}
int vornstbapi_setInitialSpeed(int speed)
{
    return Set("initialSpeed", speed);
}

int vornstbapi_setRcAutoRepeatPeriod(int period)
{
    return Set("rcAutoRepeatPeriod", period);
}
int vornstbapi_getRcAutoRepeatPeriod(int* period)
{
    return Get("rcAutoRepeatPeriod", { 0 }, period);
}
int vornstbapi_getVideoSize(int* width, int* height)
{
    // Answers from the stored values or this default, as no function here sets a video size.
    return Get("videoSize", { 1280, 720 }, width, height);
}
int vornstbapi_setColorKey(int red, int green, int blue)
{
    return Set("colorKey", red, green, blue);
}
int vornstbapi_getColorKey(int* red, int* green, int* blue)
{
    return Get("colorKey", { 0, 0, 0 }, red, green, blue);
}
int vornstbapi_setScreenSize(int code)
{
    return Set("screenSize", code);
}
int vornstbapi_getScreenSize(int* code)
{
    return Get("screenSize", { 3 }, code);
}
int vornstbapi_setVideoMode(int mode)
{
    return Set("videoMode", mode);
}
int vornstbapi_getVideoMode(int* mode)
{
    return Get("videoMode", { 4 }, mode);
}
int vornstbapi_setVideoConnector(int connector)
{
    return Set("videoConnector", connector);
}
int vornstbapi_getVideoConnector(int* connector)
{
    return Get("videoConnector", { 0 }, connector);
}
int vornstbapi_disableVideoOnTop(void)
{
    return Set("videoOnTop", 0);
}
int vornstbapi_enableVideoOnTop(void)
{
    return Set("videoOnTop", 1);
}
int vornstbapi_isVideoOnTop(int* onTop)
{
    return Get("videoOnTop", { 1 }, onTop);
}
int vornstbapi_disableVideo(void)
{
    return Set("video", 0);
}
int vornstbapi_enableVideo(void)
{
    return Set("video", 1);
}
int vornstbapi_isVideoEnabled(int* enabled)
{
    return Get("video", { 1 }, enabled);
}
int vornstbapi_setAspectRatio(int ratio)
{
    return Set("aspectRatio", ratio);
}
int vornstbapi_getAspectRatio(int* ratio)
{
    return Get("aspectRatio", { 0 }, ratio);
}

} // extern "C"
