// SPDX-License-Identifier: MIT
#include "playback/PlaybackControllerProxy.h"

#include "playback/PlaybackController.h"
#include "support/Log.h"
#include "support/MutexLocker.h"

PlaybackControllerProxy* PlaybackControllerProxy::m_ActiveProxy = nullptr;
// Constructed in this order when the library is loaded, destroyed in the
// reverse order when it is unloaded.
Mutex PlaybackControllerProxy::m_MethodsMutex;
Mutex PlaybackControllerProxy::m_CallbackRegisterMutex;

PlaybackControllerProxy::PlaybackControllerProxy()
    : m_EventHandler(nullptr)
    , m_EventUserData(nullptr)
{
    Log::Verbose("PlaybackControllerProxy::PlaybackControllerProxy()", ": ");
    m_Controller = &m_Stub;
    m_Controller->RegisterPlaybackEventHandler(PlaybackEventHandlerProc, this);
}

// Destroying the owner of the player stops it and leaves no element owning
// it; the reset unregisters under the controller's handler lock, so no
// delivery to this proxy is running or can start afterwards. The check and
// the release share one hold of m_MethodsMutex, so no other element's Play
// comes between them.
PlaybackControllerProxy::~PlaybackControllerProxy()
{
    Log::Verbose("virtual PlaybackControllerProxy::~PlaybackControllerProxy()", ": ");
    MutexLocker lock(&m_MethodsMutex);
    if (IsActivated()) {
        ReleaseActiveProxy();
    }
}

void PlaybackControllerProxy::SetPlaybackUrl(std::string url)
{
    Log::Verbose("virtual void PlaybackControllerProxy::SetPlaybackUrl(std::string)", ": '%s'", url.c_str());
    MutexLocker lock(&m_MethodsMutex);
    m_Controller->SetPlaybackUrl(url);
}

bool PlaybackControllerProxy::SetPlaybackWindow(OVB_Rect& first, OVB_Rect& second)
{
    Log::Verbose("virtual bool PlaybackControllerProxy::SetPlaybackWindow(OVB_Rect&, OVB_Rect&)",
        ": %d/%d/%d/%d %d/%d/%d/%d", first.x, first.y, first.width, first.height, second.x, second.y, second.width,
        second.height);
    MutexLocker lock(&m_MethodsMutex);
    return m_Controller->SetPlaybackWindow(first, second);
}

bool PlaybackControllerProxy::SetVolume(double volume)
{
    Log::Verbose("virtual bool PlaybackControllerProxy::SetVolume(double)", ": %f", volume);
    MutexLocker lock(&m_MethodsMutex);
    return m_Controller->SetVolume(volume);
}

bool PlaybackControllerProxy::SetPlaybackRate(double rate)
{
    Log::Verbose("virtual bool PlaybackControllerProxy::SetPlaybackRate(double)", ": %f", rate);
    MutexLocker lock(&m_MethodsMutex);
    return m_Controller->SetPlaybackRate(rate);
}

// The hand-over and the start run under one hold of m_MethodsMutex, so no
// command of another element comes between the previous owner's stop and
// this start. When no real controller could be created the element stays
// on its stub, and the start is reported as failed rather than as the
// stub's success.
bool PlaybackControllerProxy::Play()
{
    Log::Verbose("virtual bool PlaybackControllerProxy::Play()", ": ");
    MutexLocker lock(&m_MethodsMutex);
    MakeCurrentProxyActive();
    if (m_ActiveProxy != this) {
        return false;
    }
    return m_Controller->Play();
}

bool PlaybackControllerProxy::Pause()
{
    Log::Verbose("virtual bool PlaybackControllerProxy::Pause()", ": ");
    MutexLocker lock(&m_MethodsMutex);
    return m_Controller->Pause();
}

bool PlaybackControllerProxy::Stop()
{
    Log::Verbose("virtual bool PlaybackControllerProxy::Stop()", ": ");
    MutexLocker lock(&m_MethodsMutex);
    return m_Controller->Stop();
}

bool PlaybackControllerProxy::GetPosition(double& seconds)
{
    MutexLocker lock(&m_MethodsMutex);
    return m_Controller->GetPosition(seconds);
}

bool PlaybackControllerProxy::SetPosition(double seconds)
{
    Log::Verbose("virtual bool PlaybackControllerProxy::SetPosition(double)", ": %f", seconds);
    MutexLocker lock(&m_MethodsMutex);
    return m_Controller->SetPosition(seconds);
}

bool PlaybackControllerProxy::GetDuration(double& seconds)
{
    MutexLocker lock(&m_MethodsMutex);
    return m_Controller->GetDuration(seconds);
}

void PlaybackControllerProxy::RegisterPlaybackEventHandler(PlaybackEventHandler handler, void* user)
{
    Log::Verbose("virtual void PlaybackControllerProxy::RegisterPlaybackEventHandler(void (*)(IPlaybackController::"
                 "PlaybackEvents&, void*), void*)",
        ": %p %p", reinterpret_cast<void*>(handler), user);
    MutexLocker lock(&m_CallbackRegisterMutex);
    m_EventHandler = handler;
    m_EventUserData = handler != nullptr ? user : nullptr;
}

bool PlaybackControllerProxy::IsActivated()
{
    Log::Verbose("bool PlaybackControllerProxy::IsActivated()", ": ");
    MutexLocker lock(&m_MethodsMutex);
    return m_ActiveProxy == this;
}

// Called only by Play, which holds m_MethodsMutex. The proxy is recorded as
// the owner only when Activate found a real controller to forward to.
void PlaybackControllerProxy::MakeCurrentProxyActive()
{
    Log::Verbose("void PlaybackControllerProxy::MakeCurrentProxyActive()", ": ");
    m_MethodsMutex.AssertHeld();
    if (IsActivated()) {
        return;
    }
    if (m_ActiveProxy != nullptr) {
        m_ActiveProxy->CompleteOwedSeek();
    }
    ReleaseActiveProxy();
    Activate();
    if (m_Controller != &m_Stub) {
        m_ActiveProxy = this;
    }
}

// The handler is registered last, so events that the settings raise on the
// way reach no proxy: the element's seek on its stub has completed there.
void PlaybackControllerProxy::Activate()
{
    static const char* const SIGNATURE = "void PlaybackControllerProxy::Activate()";
    Log::Verbose(SIGNATURE, ": ");
    MutexLocker lock(&m_MethodsMutex);
    PlaybackControllerStub* stub = dynamic_cast<PlaybackControllerStub*>(m_Controller);
    if (stub == nullptr) {
        return;
    }
    Log::Verbose(SIGNATURE, ": playback_controller_stub");
    const std::string url = stub->GetPlaybackUrl();
    OVB_Rect first;
    OVB_Rect second;
    stub->GetPlaybackWindow(first, second);
    double volume = 1.0;
    stub->GetVolume(volume);
    double position = 0.0;
    stub->GetPosition(position);
    double rate = 1.0;
    stub->GetPlaybackRate(rate);
    stub->RegisterPlaybackEventHandler(nullptr, nullptr);

    IPlaybackController* controller = PlaybackController::GetInstance();
    if (controller == nullptr) {
        stub->RegisterPlaybackEventHandler(PlaybackEventHandlerProc, this);
        return;
    }
    m_Controller = controller;
    controller->SetPlaybackUrl(url);
    controller->SetPlaybackWindow(first, second);
    controller->SetVolume(volume);
    controller->SetPosition(position);
    controller->SetPlaybackRate(rate);
    controller->RegisterPlaybackEventHandler(PlaybackEventHandlerProc, this);
}

void PlaybackControllerProxy::CompleteOwedSeek()
{
    PlaybackController* controller = dynamic_cast<PlaybackController*>(m_Controller);
    if (controller != nullptr) {
        controller->CompleteOwedSeek();
    }
}

// Nothing is copied back into the stub: it keeps what it recorded before
// the takeover, and reports to the element again.
void PlaybackControllerProxy::Reset()
{
    Log::Verbose("void PlaybackControllerProxy::Reset()", ": ");
    MutexLocker lock(&m_MethodsMutex);
    m_Controller->RegisterPlaybackEventHandler(nullptr, nullptr);
    Stop();
    m_Controller = &m_Stub;
    m_Stub.RegisterPlaybackEventHandler(PlaybackEventHandlerProc, this);
}

// The one place that takes the player from its owner (the hand-over, the
// owner's destruction, the controller's): the check, the reset and the
// write of m_ActiveProxy share one hold of m_MethodsMutex.
void PlaybackControllerProxy::ReleaseActiveProxy()
{
    MutexLocker lock(&m_MethodsMutex);
    if (m_ActiveProxy == nullptr) {
        return;
    }
    m_ActiveProxy->Reset();
    m_ActiveProxy = nullptr;
}

void PlaybackControllerProxy::Notify(PlaybackEvents event)
{
    Log::Verbose("void PlaybackControllerProxy::Notify(IPlaybackController::PlaybackEvents)", ": '%s'",
        PlaybackEventString(event));
    MutexLocker lock(&m_CallbackRegisterMutex);
    if (m_EventHandler != nullptr) {
        m_EventHandler(event, m_EventUserData);
    }
}

void PlaybackControllerProxy::PlaybackEventHandlerProc(PlaybackEvents& event, void* user)
{
    Log::Verbose("static void PlaybackControllerProxy::PlaybackEventHandlerProc(IPlaybackController::"
                 "PlaybackEvents&, void*)",
        ": '%s' %p", PlaybackEventString(event), user);
    if (user == nullptr) {
        return;
    }
    static_cast<PlaybackControllerProxy*>(user)->Notify(event);
}
