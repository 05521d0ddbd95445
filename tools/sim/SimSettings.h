// SPDX-License-Identifier: MIT
// The player's plain settings: values that a call stores and a later call
// or the host reads back, each with the player states that accept it.
//
// One table in SimSettings.cpp names every setting with its number of
// values, its range, its default and the states in which the player takes
// it, so the player's rules can be read in one place.
#ifndef TOOLS_SIM_SIMSETTINGS_H
#define TOOLS_SIM_SIMSETTINGS_H

#include <array>
#include <cstddef>

enum class SimSetting {
    Volume,
    Mute,
    VideoZoom,
    WindowRect,
    ClipRect,
    FullScreen,
    AudioTrack,
    SubtitleTrack,
    DigitalAudioOutput,
    InitialPosition,
    InitialSpeed,
    RcAutoRepeatPeriod,
    ColorKey,
    ScreenSize,
    VideoMode,
    VideoConnector,
    VideoOnTop,
    VideoEnabled,
    AspectRatio,
    Count
};

class SimSettings {
public:
    typedef std::array<int, 4> Values;

    SimSettings();

    // Result codes of the player library: 0, 1 for a value out of range,
    // 1000 for a state that does not take the setting.
    int Set(SimSetting setting, int state, const Values& values);
    int Get(SimSetting setting, int state, Values& values) const;

    // For the simulator itself and its host: no state test.
    const Values& Peek(SimSetting setting) const;
    void Poke(SimSetting setting, const Values& values);

    static const char* Name(SimSetting setting);

private:
    std::array<Values, static_cast<std::size_t>(SimSetting::Count)> m_Values;
};

#endif
