// Every function of the player library, by the name after "vornstbapi_",
// as one list: the conformance program resolves each of them, since the
// plug-in leaves all of them for the library to supply.
#ifndef TOOLS_CONFORM_VORNFUNCTIONS_H
#define TOOLS_CONFORM_VORNFUNCTIONS_H

#define VORN_FUNCTIONS(X)                                                                             \
    X(setPlaybackEventCallback) X(getPlaybackState) X(play) X(pause) X(resume) X(stop)                 \
    X(disableSubtitleTrack) X(getSubtitleTracksDescription) X(setSubtitleTrack) X(getSubtitleTrack)    \
    X(setDefaultAudioLanguage) X(getDefaultAudioLanguage) X(setDigitalAudioOutput)                     \
    X(getDigitalAudioOutput) X(getAudioTracksDescription) X(setAudioTrack) X(getAudioTrack)            \
    X(disableMute) X(enableMute) X(isMuteEnabled) X(setVolume) X(getVolume) X(setVideoZoom)            \
    X(getVideoZoom) X(setClipRect) X(getClipRect) X(setWindowRect) X(getWindowRect)                    \
    X(enableWindowFullScreen) X(isWindowFullScreen) X(getPositionInSeconds) X(setSpeed) X(getSpeed)    \
    X(setSpeedAndPositionInSeconds) X(setPositionInSeconds) X(canPause) X(getLengthInSeconds)          \
    X(hasLength) X(setInitialPositionInSeconds) X(setInitialSpeed) X(setRcAutoRepeatPeriod)            \
    X(getRcAutoRepeatPeriod) X(getVideoSize) X(setColorKey) X(getColorKey) X(setScreenSize)            \
    X(getScreenSize) X(setVideoMode) X(getVideoMode) X(setVideoConnector) X(getVideoConnector)         \
    X(disableVideoOnTop) X(enableVideoOnTop) X(isVideoOnTop) X(disableVideo) X(enableVideo)            \
    X(isVideoEnabled) X(setAspectRatio) X(getAspectRatio)

#endif
