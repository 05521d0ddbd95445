// SPDX-License-Identifier: MIT
#include "MinimalPlayer.h"

#include <atomic>

namespace {

// Implements the library's C functions by expanding the function list twice: into enumerators, and
// into extern "C" definitions that pass their arguments to Answer. Answer chooses by enumerator,
// at compile time, whether to store the callback, report the state, move the state or write a
// fixed value. The two atomics are shared between these functions and MinimalPlayer's static
// members, so a test and the plug-in see the same player.
std::atomic<int> g_state(VORNSTBAPI_STATE_STOPPED);
std::atomic<vornstbapi_playbackEventCallback> g_callback(nullptr);

// The library's functions by name, as compile-time values.
enum class Function {
#define VORNSTBAPI_FUNCTION(name, parameters, arguments) name,
#include "vornstbapi_functions.def"
};

// What a getter writes through each of its int outputs.
constexpr int OutValue(Function function)
{
    switch (function) {
    case Function::getPositionInSeconds:
        return MinimalPlayer::POSITION_SECONDS;
    case Function::getLengthInSeconds:
        return MinimalPlayer::LENGTH_SECONDS;
    case Function::getScreenSize:
        return 4;
    case Function::getVideoMode:
        return 7;
    case Function::canPause:
    case Function::hasLength:
    case Function::isVideoEnabled:
        return 1;
    default:
        return 0;
    }
}

// The state a transition moves to at once; 0 for every other function.
constexpr int StateAfter(Function function)
{
    // Answer compares the result with 0 to recognise a transition, so this works only for states
    // whose value is not 0.
    switch (function) {
    case Function::play:
    case Function::resume:
        return VORNSTBAPI_STATE_PLAYING;
    case Function::pause:
        return VORNSTBAPI_STATE_PAUSED;
    case Function::stop:
        return VORNSTBAPI_STATE_STOPPED;
    default:
        return 0;
    }
}

// For an int* argument this overload is preferred to the template below. An int passed by value
// goes to the template instead and is ignored.
void Write(int* out, int value)
{
    if (out != nullptr) {
        *out = value;
    }
}

// Outputs other than ints (track records, text) are left alone.
template <typename Argument>
void Write(Argument, int)
{
}

template <Function F, typename... Arguments>
int Answer(Arguments... arguments)
{
    // The branches not taken are discarded at compile time, so each has to compile only for the
    // functions that reach it; storing an int in g_callback, for instance, would not.
    if constexpr (F == Function::setPlaybackEventCallback) {
        (g_callback.store(arguments), ...);
    } else if constexpr (F == Function::getPlaybackState) {
        ((*arguments = MinimalPlayer::State()), ...);
    } else if constexpr (StateAfter(F) != 0) {
        MinimalPlayer::SetState(static_cast<vornstbapi_playbackState>(StateAfter(F)));
    } else {
        (Write(arguments, OutValue(F)), ...);
    }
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
    // Loaded once, so that the null test and the call use the same pointer even if another thread
    // changes the registration in between.
    const vornstbapi_playbackEventCallback callback = g_callback.load();
    if (callback == nullptr) {
        return false;
    }
    callback(previous, next, event);
    return true;
}

extern "C" {

// An entry named setVolume becomes vornstbapi_setVolume, which returns Answer<Function::setVolume>
// applied to the entry's argument list.
#define VORNSTBAPI_FUNCTION(name, parameters, arguments) \
    int vornstbapi_##name parameters                     \
    {                                                    \
        return Answer<Function::name> arguments;         \
    }
#include "vornstbapi_functions.def"

} // extern "C"
