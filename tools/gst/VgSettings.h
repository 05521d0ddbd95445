// SPDX-License-Identifier: MIT
// The plain settings of the GStreamer player: values that a call stores and
// a later call reads back, each with its range and the states that take it.
//
// The table in VgSettings.cpp holds every rule in one place. Which of them
// reach the pipeline (volume, mute, the window) is the player's business;
// the others are kept so that the interface answers as a box would.
#ifndef TOOLS_GST_VGSETTINGS_H
#define TOOLS_GST_VGSETTINGS_H

#include "vornstbapi.h"

#include <array>
#include <cstddef>

enum class VgSetting {
    Volume,
    Mute,
    VideoZoom,
    WindowRect,
    ClipRect,
    FullScreen,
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

class VgSettings {
public:
    typedef std::array<int, 4> Values;

    VgSettings();

    // 0, 1 for a value out of range, 1000 for a state that does not take it.
    int Store(VgSetting setting, vornstbapi_playbackState state, const Values& values);
    int Read(VgSetting setting, vornstbapi_playbackState state, Values& values) const;
    int Count(VgSetting setting) const;

    // No state check: for the player itself.
    const Values& Value(VgSetting setting) const
    {
        return m_Values[Index(setting)];
    }
    void Put(VgSetting setting, const Values& values)
    {
        m_Values[Index(setting)] = values;
    }

private:
    static std::size_t Index(VgSetting setting)
    {
        return static_cast<std::size_t>(setting);
    }

    std::array<Values, static_cast<std::size_t>(VgSetting::Count)> m_Values;
};

#endif
