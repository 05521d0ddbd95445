// SPDX-License-Identifier: MIT
// The settings the plug-in sends: accepted in the ranges it uses, refused
// outside them without changing what was set, and accepted in the states
// in which the plug-in sends them.
//
// Ranges, as the simulator documents them and the plug-in stays within:
// volume 0 to 10000 (the browser's 0.0 to 100.0 times 100), speed -8192 to
// 8192 (rates -32 to 32 times 256), rectangle values 0 to 4096, colour key
// components 0 to 255 (the plug-in sets 8, 8, 16).
#include "CheckList.h"
#include "PlayerNames.h"
#include "VornNames.h"

#include <functional>

namespace {

using Values = std::vector<int>;

struct Setting {
    const char* name;
    std::function<int(PlayerLibrary&, const Values&)> set;
    // Reads the setting into four values, of which the first few count.
    std::function<int(PlayerLibrary&, int*)> get;
};

std::string Text(const Values& values)
{
    std::string text;
    for (int value : values)
        text += (text.empty() ? "" : ", ") + std::to_string(value);
    return text;
}

bool ReadsBack(CheckContext& c, const Setting& setting, const Values& expected, Values& read)
{
    int values[4] = { 0, 0, 0, 0 };
    if (setting.get(c.lib, values) != 0)
        return true;
    read.assign(values, values + expected.size());
    return read == expected;
}

// Every accepted value must be taken (and read back when the player can
// read it); every refused one must fail and leave the last accepted.
void ExpectRange(CheckContext& c, const Setting& setting, const std::vector<Values>& accepted,
    const std::vector<Values>& refused)
{
    const char* state = VornNames::StateName(c.player.State());
    Values read;
    for (const Values& values : accepted) {
        int result = setting.set(c.lib, values);
        if (result != 0)
            c.Fail("%s(%s) returned %d while '%s'", setting.name, Text(values).c_str(), result, state);
        if (!ReadsBack(c, setting, values, read))
            c.Fail("%s(%s) returned 0 but reads back as %s", setting.name, Text(values).c_str(), Text(read).c_str());
    }
    const Values& kept = accepted.back();
    for (const Values& values : refused) {
        int result = setting.set(c.lib, values);
        if (result == 0)
            c.Fail("%s(%s) returned 0 while '%s': the value is out of range", setting.name, Text(values).c_str(),
                state);
        if (!ReadsBack(c, setting, kept, read))
            c.Fail("the refused %s(%s) changed %s to %s", setting.name, Text(values).c_str(), Text(kept).c_str(),
                Text(read).c_str());
    }
}

const Setting VOLUME = { "vornstbapi_setVolume",
    [](PlayerLibrary& lib, const Values& v) { return lib.setVolume(v[0]); },
    [](PlayerLibrary& lib, int* out) { return lib.getVolume(out); } };
const Setting SPEED = { "vornstbapi_setSpeed", [](PlayerLibrary& lib, const Values& v) { return lib.setSpeed(v[0]); },
    [](PlayerLibrary& lib, int* out) { return lib.getSpeed(out); } };
const Setting WINDOW = { "vornstbapi_setWindowRect",
    [](PlayerLibrary& lib, const Values& v) { return lib.setWindowRect(v[0], v[1], v[2], v[3]); },
    [](PlayerLibrary& lib, int* out) { return lib.getWindowRect(out, out + 1, out + 2, out + 3); } };
const Setting CLIP = { "vornstbapi_setClipRect",
    [](PlayerLibrary& lib, const Values& v) { return lib.setClipRect(v[0], v[1], v[2], v[3]); },
    [](PlayerLibrary& lib, int* out) { return lib.getClipRect(out, out + 1, out + 2, out + 3); } };
const Setting COLOUR_KEY = { "vornstbapi_setColorKey",
    [](PlayerLibrary& lib, const Values& v) { return lib.setColorKey(v[0], v[1], v[2]); },
    [](PlayerLibrary& lib, int* out) { return lib.getColorKey(out, out + 1, out + 2); } };

// The plug-in's own colour key, set at start-up whatever the state.
void ColourKeyRange(CheckContext& c)
{
    ExpectRange(c, COLOUR_KEY, { { 0, 0, 0 }, { 255, 255, 255 }, { 8, 8, 16 } },
        { { 256, 0, 0 }, { 0, -1, 0 }, { 0, 0, 256 } });
}

void VolumeRange(CheckContext& c)
{
    c.StartPlaying();
    ExpectRange(c, VOLUME, { { 0 }, { 10000 }, { 100 } }, { { -1 }, { 10001 } });
}

// Paused, so that a fast rewind cannot reach the start and turn the speed
// back to normal between setting and reading it.
void SpeedRange(CheckContext& c)
{
    c.StartPaused();
    ExpectRange(c, SPEED, { { 8192 }, { -8192 }, { -256 }, { 512 }, { 256 } }, { { 8193 }, { -8193 } });
}

void WindowAndClipRange(CheckContext& c)
{
    c.StartPlaying();
    const std::vector<Values> accepted = { { 0, 0, 1, 1 }, { 0, 0, 1920, 1080 }, { 100, 50, 640, 360 } };
    const std::vector<Values> refused = { { -1, 0, 100, 100 }, { 0, -1, 100, 100 }, { 0, 0, -1, 100 },
        { 0, 0, 100, 4097 } };
    ExpectRange(c, WINDOW, accepted, refused);
    ExpectRange(c, CLIP, accepted, refused);
}

// The plug-in sets the volume whenever the browser asks, initializing
// included, and applies window, speed and volume at 'initializing' ->
// 'buffering'. Each state is tried when the player shows it before and
// after the calls.
bool AcceptedWhile(CheckContext& c, int state)
{
    if (c.player.State() != state)
        return false;
    struct Call {
        const Setting& setting;
        Values values;
        int result;
    };
    Call calls[] = { { WINDOW, { 100, 50, 640, 360 }, 0 }, { CLIP, { 100, 50, 640, 360 }, 0 }, { SPEED, { 256 }, 0 },
        { VOLUME, { 100 }, 0 } };
    for (Call& call : calls)
        call.result = call.setting.set(c.lib, call.values);
    // Judged only when the player was in the state all along.
    if (c.player.State() != state)
        return false;
    for (const Call& call : calls) {
        if (call.result != 0)
            c.Fail("%s(%s) returned %d while '%s'", call.setting.name, Text(call.values).c_str(), call.result,
                VornNames::StateName(state));
    }
    return true;
}

const Bound BUFFERING_BOUND(10.0);

void SettingsAcceptedWhileStarting(CheckContext& c)
{
    int result = c.lib.play(c.Available(c.media.SlowStartUrl()).c_str());
    if (result != 0)
        c.Skip("could not start: vornstbapi_play returned %d (see play_reaches_playing)", result);
    bool initializing = AcceptedWhile(c, VORNSTBAPI_STATE_INITIALIZING);
    bool buffering = c.player.WaitForState(Player::Bit(VORNSTBAPI_STATE_BUFFERING), BUFFERING_BOUND.Seconds())
        && AcceptedWhile(c, VORNSTBAPI_STATE_BUFFERING);
    if (!initializing && !buffering)
        c.SkipForMedia("the player passed 'initializing' and 'buffering' too quickly to try them");
    if (!initializing)
        c.Note("'initializing' passed too quickly to try");
    if (!buffering)
        c.Note("'buffering' passed too quickly to try");
}

} // namespace

std::vector<Check> SettingChecks()
{
    return {
        { "settings_accepted_while_starting",
            "window, clip, speed and volume are taken while initializing and "
            "buffering",
            SettingsAcceptedWhileStarting, false, STUCK_SECONDS },
        { "colour_key_range", "colour keys 0 to 255 are taken while stopped, others refused", ColourKeyRange, false,
            STUCK_SECONDS },
        { "volume_range", "volume 0 to 10000 is taken while playing, others refused", VolumeRange, true,
            STUCK_SECONDS },
        { "speed_range", "speed -8192 to 8192 is taken while paused, others refused", SpeedRange, true, STUCK_SECONDS },
        { "window_and_clip_range",
            "window and clip rectangles with values 0 to 4096 are taken while playing, others "
            "refused",
            WindowAndClipRange, true, STUCK_SECONDS },
    };
}
