// SPDX-License-Identifier: MIT
#include "SimSettings.h"

#include "SimStates.h"

namespace {

// Stores the player's settings under rules kept in one table. A rule and its stored values are
// both found by the setting's enum number, so no search is needed. A value set by a call passes
// the state test, then the range test, and reaches the store through Poke; Get tests the state
// alone and reads through Peek. Direct use of Peek and Poke bypasses both tests, so the caller of
// Poke must supply values within the range.
struct SettingRule {
    SimSetting setting;
    const char* name;
    int count;
    int minimum;
    int maximum;
    int setMask;
    int getMask;
    SimSettings::Values defaults;
};

// A track that is off reads as -1; 0 turns a switch off, 1 on.
const SettingRule RULES[] = {
    { SimSetting::Volume, "volume", 1, 0, 10000, SIM_MASK_ACTIVE, SIM_MASK_ACTIVE, { 100 } },
    { SimSetting::Mute, "mute", 1, 0, 1, SIM_MASK_ACTIVE, SIM_MASK_ACTIVE, { 0 } },
    { SimSetting::VideoZoom, "video zoom", 1, 0, 8, SIM_MASK_ACTIVE, SIM_MASK_ACTIVE, { 0 } },
    { SimSetting::WindowRect, "window rect", 4, 0, 4096, SIM_MASK_ACTIVE, SIM_MASK_ACTIVE, { 0, 0, 1280, 720 } },
    { SimSetting::ClipRect, "clip rect", 4, 0, 4096, SIM_MASK_ACTIVE, SIM_MASK_ACTIVE, { 0, 0, 1280, 720 } },
    { SimSetting::FullScreen, "full screen", 1, 0, 1, SIM_MASK_ACTIVE, SIM_MASK_ACTIVE, { 1 } },
    { SimSetting::AudioTrack, "audio track", 1, 1, 2, SIM_MASK_ACTIVE, SIM_MASK_ACTIVE, { 1 } },
    { SimSetting::SubtitleTrack, "subtitle track", 1, -1, 1, SIM_MASK_ACTIVE, SIM_MASK_ACTIVE, { -1 } },
    { SimSetting::DigitalAudioOutput, "digital audio output", 1, 0, 2, SIM_MASK_ACTIVE, SIM_MASK_ACTIVE, { 0 } },
    { SimSetting::InitialPosition, "initial position", 1, 0, 1 << 30, SIM_MASK_STARTING, SIM_MASK_ANY, { 0 } },
    { SimSetting::InitialSpeed, "initial speed", 1, -8192, 8192, SIM_MASK_STARTING, SIM_MASK_ANY, { 256 } },
    { SimSetting::RcAutoRepeatPeriod, "rc auto repeat period", 1, 0, 10000, SIM_MASK_ANY, SIM_MASK_ANY, { 200 } },
    { SimSetting::ColorKey, "color key", 3, 0, 255, SIM_MASK_ANY, SIM_MASK_ANY, { 0, 0, 0 } },
    { SimSetting::ScreenSize, "screen size", 1, 0, 4, SIM_MASK_ANY, SIM_MASK_ANY, { 3 } },
    { SimSetting::VideoMode, "video mode", 1, 0, 11, SIM_MASK_ANY, SIM_MASK_ANY, { 4 } },
    { SimSetting::VideoConnector, "video connector", 1, 0, 3, SIM_MASK_ANY, SIM_MASK_ANY, { 0 } },
    { SimSetting::VideoOnTop, "video on top", 1, 0, 1, SIM_MASK_ANY, SIM_MASK_ANY, { 0 } },
    { SimSetting::VideoEnabled, "video enabled", 1, 0, 1, SIM_MASK_ANY, SIM_MASK_ANY, { 1 } },
    { SimSetting::AspectRatio, "aspect ratio", 1, 0, 3, SIM_MASK_ANY, SIM_MASK_ANY, { 0 } },
};

// The row is picked by position and its setting field is not compared, so the rows of RULES must
// stand in the order of the enum.
const SettingRule& Rule(SimSetting setting)
{
    return RULES[static_cast<std::size_t>(setting)];
}

// One range serves all the values of a setting, and entries past count are not looked at. A window
// rect of { 0, 0, 1280, 720 } passes because each number lies in 0 to 4096; an x of -1 refuses the
// whole rectangle.
bool InRange(const SettingRule& rule, const SimSettings::Values& values)
{
    for (int index = 0; index < rule.count; ++index) {
        if (values[index] < rule.minimum || values[index] > rule.maximum)
            return false;
    }
    return true;
}

// This compares the number of rows only; their order has to be kept by hand.
static_assert(sizeof(RULES) / sizeof(RULES[0]) == static_cast<std::size_t>(SimSetting::Count),
    "every setting has a rule");

} // namespace

SimSettings::SimSettings()
{
    // A default with fewer than four numbers is filled up with zeros: { 100 } becomes 100, 0, 0,
    // 0.
    for (const SettingRule& rule : RULES)
        m_Values[static_cast<std::size_t>(rule.setting)] = rule.defaults;
}

int SimSettings::Set(SimSetting setting, int state, const Values& values)
{
    const SettingRule& rule = Rule(setting);
    // The state is tested first, so a volume of 20000 gives 1000 while stopped and 1 while
    // playing.
    if (!SimStateIn(state, rule.setMask))
        return SIM_RC_WRONG_STATE;
    if (!InRange(rule, values))
        return SIM_RC_BAD_ARGUMENT;
    Poke(setting, values);
    return SIM_RC_OK;
}

int SimSettings::Get(SimSetting setting, int state, Values& values) const
{
    // The mask for reading can be wider than the one for setting: the initial position is set only
    // while stopped or initializing, yet read under SIM_MASK_ANY. On refusal the caller's values
    // stay as they were.
    if (!SimStateIn(state, Rule(setting).getMask))
        return SIM_RC_WRONG_STATE;
    values = Peek(setting);
    return SIM_RC_OK;
}

const SimSettings::Values& SimSettings::Peek(SimSetting setting) const
{
    return m_Values[static_cast<std::size_t>(setting)];
}

void SimSettings::Poke(SimSetting setting, const Values& values)
{
    Values& stored = m_Values[static_cast<std::size_t>(setting)];
    for (int index = 0; index < Rule(setting).count; ++index)
        stored[index] = values[index];
}

const char* SimSettings::Name(SimSetting setting)
{
    return Rule(setting).name;
}
