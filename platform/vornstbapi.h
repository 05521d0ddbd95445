// SPDX-License-Identifier: MIT
/*
 * The set-top box's player library, as the plug-in sees it.
 *
 * The box maker's library is plain C and is supplied by the host process:
 * the plug-in only declares these functions and leaves them undefined, the
 * process that loads the plug-in resolves them. Every function returns 0 on
 * success; 1, 2, 3, 1000 and 1001 are the failures the adapter names, any
 * other value is a failure too. A call that fails leaves its outputs alone.
 */
#ifndef VORNSTBAPI_H
#define VORNSTBAPI_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The library reports states and events as ints, and a faulty or newer
 * library may report values outside these tables, negative ones included.
 * In C++ the two enumerations therefore have int as their fixed type, so
 * that every such value is a value of the type; without it, a value beyond
 * the enumerators' range would be undefined behaviour the moment it is
 * loaded. C keeps the plain declaration: its enumerations are int-sized,
 * and both views have the size and alignment of int (also on 32-bit ARM).
 */
#ifdef __cplusplus
#define VORNSTBAPI_ENUM(name) enum name : int
#else
#define VORNSTBAPI_ENUM(name) enum name
#endif

typedef VORNSTBAPI_ENUM(vornstbapi_playbackState) { VORNSTBAPI_STATE_STOPPED = 1, VORNSTBAPI_STATE_INITIALIZING = 2,
    VORNSTBAPI_STATE_PLAYING = 3, VORNSTBAPI_STATE_PAUSED = 4, VORNSTBAPI_STATE_SEEKING = 5,
    VORNSTBAPI_STATE_BUFFERING = 6, VORNSTBAPI_STATE_FINISHED = 7,
    VORNSTBAPI_STATE_DEINITIALIZING = 8 } vornstbapi_playbackState;

typedef VORNSTBAPI_ENUM(vornstbapi_playbackEvent) { VORNSTBAPI_EVENT_NONE = 1,
    VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED = 2, VORNSTBAPI_EVENT_MEDIA_READ_STALLED = 3,
    VORNSTBAPI_EVENT_END_OF_MEDIA = 4, VORNSTBAPI_EVENT_ERROR_MEDIA_FORMAT_NOT_SUPPORTED = 5,
    VORNSTBAPI_EVENT_ERROR_INTERNAL_ERROR = 6, VORNSTBAPI_EVENT_ERROR_MEDIA_READ_FAILED = 7,
    VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED = 8, VORNSTBAPI_EVENT_EXTERNAL_ACTION = 9,
    VORNSTBAPI_EVENT_ERROR_MEDIA_PROTOCOL_NOT_SUPPORTED = 10,
    VORNSTBAPI_EVENT_ERROR_MEDIA_PERMISSION_DENIED = 11 } vornstbapi_playbackEvent;

#undef VORNSTBAPI_ENUM

/* Track descriptions; the library owns the records it hands out. */
typedef struct vornstbapi_audioTrack {
    int id;
    char language[8];
} vornstbapi_audioTrack;

typedef struct vornstbapi_subtitleTrack {
    int id;
    char language[8];
} vornstbapi_subtitleTrack;

/* Called by the library, on a thread of its own, once per state change. */
typedef void (*vornstbapi_playbackEventCallback)(vornstbapi_playbackState previous, vornstbapi_playbackState next,
    vornstbapi_playbackEvent event);

/* Registers the callback (null stops the reports); 0 when registered. */
int vornstbapi_setPlaybackEventCallback(vornstbapi_playbackEventCallback callback);

/* Writes the current state; allowed in every state, often. */
int vornstbapi_getPlaybackState(vornstbapi_playbackState* state);

/* Transitions: each starts the change and returns without waiting for it. */
int vornstbapi_play(const char* url);
int vornstbapi_pause(void);
int vornstbapi_resume(void);
int vornstbapi_stop(void);

/* Subtitles and audio. */
int vornstbapi_disableSubtitleTrack(void);
int vornstbapi_getSubtitleTracksDescription(vornstbapi_subtitleTrack** tracks, int* count);
int vornstbapi_setSubtitleTrack(int track);
int vornstbapi_getSubtitleTrack(int* track);
int vornstbapi_setDefaultAudioLanguage(const char* language);
int vornstbapi_getDefaultAudioLanguage(char** language);
int vornstbapi_setDigitalAudioOutput(int output);
int vornstbapi_getDigitalAudioOutput(int* output);
int vornstbapi_getAudioTracksDescription(vornstbapi_audioTrack** tracks, int* count);
int vornstbapi_setAudioTrack(int track);
int vornstbapi_getAudioTrack(int* track);
int vornstbapi_disableMute(void);
int vornstbapi_enableMute(void);
int vornstbapi_isMuteEnabled(int* enabled);
/* Volume in hundredths: 100 is the media's own level. */
int vornstbapi_setVolume(int volume);
int vornstbapi_getVolume(int* volume);

/* Video window. Rectangles are x, y, width, height in screen pixels. */
int vornstbapi_setVideoZoom(int zoom);
int vornstbapi_getVideoZoom(int* zoom);
int vornstbapi_setClipRect(int x, int y, int width, int height);
int vornstbapi_getClipRect(int* x, int* y, int* width, int* height);
int vornstbapi_setWindowRect(int x, int y, int width, int height);
int vornstbapi_getWindowRect(int* x, int* y, int* width, int* height);
int vornstbapi_enableWindowFullScreen(void);
int vornstbapi_isWindowFullScreen(int* fullScreen);

/* Position and speed. Speed in 1/256: 256 is normal speed, negative rewinds. */
int vornstbapi_getPositionInSeconds(int* seconds);
int vornstbapi_setSpeed(int speed);
int vornstbapi_getSpeed(int* speed);
int vornstbapi_setSpeedAndPositionInSeconds(int speed, int seconds);
int vornstbapi_setPositionInSeconds(int seconds);
int vornstbapi_canPause(int* canPause);
int vornstbapi_getLengthInSeconds(int* seconds);
int vornstbapi_hasLength(int* hasLength);
int vornstbapi_setInitialPositionInSeconds(int seconds);
int vornstbapi_setInitialSpeed(int speed);

/* Output and box settings, available in every state. */
int vornstbapi_setRcAutoRepeatPeriod(int period);
int vornstbapi_getRcAutoRepeatPeriod(int* period);
int vornstbapi_getVideoSize(int* width, int* height);
int vornstbapi_setColorKey(int red, int green, int blue);
int vornstbapi_getColorKey(int* red, int* green, int* blue);
/* Screen size codes: 0 follows the video mode, 1 720x480, 2 720x576, 3 1280x720, 4 1920x1080. */
int vornstbapi_setScreenSize(int code);
int vornstbapi_getScreenSize(int* code);
/* Video mode codes: 0-1 480 lines, 2-3 576 lines, 4-5 720 lines, 6-11 1080 lines. */
int vornstbapi_setVideoMode(int mode);
int vornstbapi_getVideoMode(int* mode);
int vornstbapi_setVideoConnector(int connector);
int vornstbapi_getVideoConnector(int* connector);
int vornstbapi_disableVideoOnTop(void);
int vornstbapi_enableVideoOnTop(void);
int vornstbapi_isVideoOnTop(int* onTop);
int vornstbapi_disableVideo(void);
int vornstbapi_enableVideo(void);
int vornstbapi_isVideoEnabled(int* enabled);
int vornstbapi_setAspectRatio(int ratio);
int vornstbapi_getAspectRatio(int* ratio);

#ifdef __cplusplus
}
#endif

#endif
