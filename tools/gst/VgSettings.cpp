// SPDX-License-Identifier: MIT
#include "VgSettings.h"

#include "VgStates.h"

namespace {

// Holds the rule of each setting in one table and checks calls against it. A row gives how many
// ints the setting uses, their common range, the state sets that allow storing and reading, and
// the initial values. The constructor fills the values from the table; Store and Read then look up
// the row by the setting's number and answer with a result code.
struct Rule {
    VgSetting setting;
    int count;
    int low;
    int high;
    unsigned storeIn;
    unsigned readIn;
    VgSettings::Values initial;
};

constexpr unsigned ACTIVE = VgStates::ACTIVE;
constexpr unsigned ANY = VgStates::ANY;

// The box's defaults: a 1280 x 720 screen, the video on all of it.
const Rule RULES[] = {
    { VgSetting::Volume, 1, 0, 10000, ACTIVE, ACTIVE, { 100 } },
    { VgSetting::Mute, 1, 0, 1, ACTIVE, ACTIVE, { 0 } },
    { VgSetting::VideoZoom, 1, 0, 8, ACTIVE, ACTIVE, { 0 } },
    { VgSetting::WindowRect, 4, 0, 4096, ACTIVE, ACTIVE, { 0, 0, 1280, 720 } },
    { VgSetting::ClipRect, 4, 0, 4096, ACTIVE, ACTIVE, { 0, 0, 1280, 720 } },
    { VgSetting::FullScreen, 1, 0, 1, ACTIVE, ACTIVE, { 1 } },
    { VgSetting::DigitalAudioOutput, 1, 0, 2, ACTIVE, ACTIVE, { 0 } },
    { VgSetting::InitialPosition, 1, 0, 1 << 30, VgStates::STARTING, ANY, { 0 } },
    { VgSetting::InitialSpeed, 1, -8192, 8192, VgStates::STARTING, ANY, { 256 } },
    { VgSetting::RcAutoRepeatPeriod, 1, 0, 10000, ANY, ANY, { 200 } },
    { VgSetting::ColorKey, 3, 0, 255, ANY, ANY, { 0, 0, 0 } },
    { VgSetting::ScreenSize, 1, 0, 4, ANY, ANY, { 3 } },
    { VgSetting::VideoMode, 1, 0, 11, ANY, ANY, { 4 } },
    { VgSetting::VideoConnector, 1, 0, 3, ANY, ANY, { 0 } },
    { VgSetting::VideoOnTop, 1, 0, 1, ANY, ANY, { 0 } },
    { VgSetting::VideoEnabled, 1, 0, 1, ANY, ANY, { 1 } },
    { VgSetting::AspectRatio, 1, 0, 3, ANY, ANY, { 0 } },
};

// Only the number of rows is checked here. Their order must follow VgSetting too, because RuleOf
// finds a row by its position.
static_assert(sizeof(RULES) / sizeof(RULES[0]) == static_cast<std::size_t>(VgSetting::Count), "one rule per setting");

const Rule& RuleOf(VgSetting setting)
{
    return RULES[static_cast<std::size_t>(setting)];
}

} // namespace

VgSettings::VgSettings()
{
    // Put skips the state check, so settings that need an open media get their initial values too.
    for (const Rule& rule : RULES)
        Put(rule.setting, rule.initial);
}

int VgSettings::Store(VgSetting setting, vornstbapi_playbackState state, const Values& values)
{
    const Rule& rule = RuleOf(setting);
    // The state is tested before the range: volume 20000 gives 1000 while stopped, but 1 while
    // playing.
    if (!VgStates::In(state, rule.storeIn))
        return VgStates::WRONG_STATE;
    // All used values are tested before any is kept, so a window rectangle of 0, 0, 5000, 720 is
    // refused whole and the old one stays.
    for (int index = 0; index < rule.count; ++index) {
        if (values[index] < rule.low || values[index] > rule.high)
            return VgStates::BAD_ARGUMENT;
    }
    Put(setting, values);
    return VgStates::OK;
}

int VgSettings::Read(VgSetting setting, vornstbapi_playbackState state, Values& values) const
{
    if (!VgStates::In(state, RuleOf(setting).readIn))
        return VgStates::WRONG_STATE;
    values = Value(setting);
    return VgStates::OK;
}

int VgSettings::Count(VgSetting setting) const
{
    return RuleOf(setting).count;
}
