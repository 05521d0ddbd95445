// SPDX-License-Identifier: MIT
#include "playback/PlaybackControllerStub.h"

#include <limits>

// Both rectangles start out as this, so GetPlaybackWindow gives four zeroes until
// SetPlaybackWindow has been called.
const OVB_Rect PlaybackControllerStub::NULL_RECTANGLE = { 0, 0, 0, 0 };

PlaybackControllerStub::PlaybackControllerStub()
    : m_FirstRect(NULL_RECTANGLE)
    , m_SecondRect(NULL_RECTANGLE)
    , m_Volume(1.0)
    , m_Position(0.0)
    , m_PlaybackRate(1.0)
    , m_EventHandler(nullptr)
    , m_EventUserData(nullptr)
{
}

PlaybackControllerStub::~PlaybackControllerStub() = default;

void PlaybackControllerStub::SetPlaybackUrl(std::string url)
{
    m_PlaybackUrl = url;
}

bool PlaybackControllerStub::SetPlaybackWindow(OVB_Rect& first, OVB_Rect& second)
{
    m_FirstRect = first;
    m_SecondRect = second;
    return true;
}

bool PlaybackControllerStub::SetVolume(double volume)
{
    // Kept exactly as given, without clamping, so GetVolume hands back the same number.
    m_Volume = volume;
    return true;
}

bool PlaybackControllerStub::SetPlaybackRate(double rate)
{
    m_PlaybackRate = rate;
    return true;
}

bool PlaybackControllerStub::Play()
{
    // Like Pause and Stop, this records nothing: the settings kept here do not tell whether
    // playback was asked for.
    return true;
}

bool PlaybackControllerStub::Pause()
{
    return true;
}

bool PlaybackControllerStub::Stop()
{
    return true;
}

bool PlaybackControllerStub::GetPosition(double& seconds)
{
    // Simply the last value set: no clock runs here, so after SetPosition(12.5) this stays 12.5
    // however much time passes.
    seconds = m_Position;
    return true;
}

bool PlaybackControllerStub::SetPosition(double seconds)
{
    m_Position = seconds;
    Notify(EVENT_SEEK_COMPLETE);
    return true;
}

bool PlaybackControllerStub::GetDuration(double& seconds)
{
    // The length is unknown here. NaN compares unequal even to itself, so a caller has to test it
    // with std::isnan, not with ==.
    seconds = std::numeric_limits<double>::quiet_NaN();
    return true;
}

void PlaybackControllerStub::RegisterPlaybackEventHandler(PlaybackEventHandler handler, void* user)
{
    m_EventHandler = handler;
    // Unregistering with a null handler drops the user pointer too, so no pointer to a departed
    // client is kept.
    m_EventUserData = handler != nullptr ? user : nullptr;
}

std::string PlaybackControllerStub::GetPlaybackUrl()
{
    return m_PlaybackUrl;
}

bool PlaybackControllerStub::GetPlaybackWindow(OVB_Rect& first, OVB_Rect& second)
{
    first = m_FirstRect;
    second = m_SecondRect;
    return true;
}

bool PlaybackControllerStub::GetVolume(double& volume)
{
    volume = m_Volume;
    return true;
}

bool PlaybackControllerStub::GetPlaybackRate(double& rate)
{
    rate = m_PlaybackRate;
    return true;
}

void PlaybackControllerStub::Notify(PlaybackEvents event)
{
    // Runs the handler at once, on the caller's thread. Without a handler the event is dropped,
    // not kept for a later registration.
    if (m_EventHandler != nullptr) {
        m_EventHandler(event, m_EventUserData);
    }
}
