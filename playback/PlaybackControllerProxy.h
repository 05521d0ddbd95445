// SPDX-License-Identifier: MIT
// One per video element: forwards the element's commands either to its own
// stub (while the element does not own the player) or to the real
// PlaybackController (while it does). Playing an element hands the player
// over: the previous owner unregisters, stops the player and falls back to
// its stub; the new owner hands what its stub recorded to the real
// controller and registers for its events.
//
// Threads and locks (class-wide, shared by all proxies):
// - m_MethodsMutex serialises every forwarding operation of every proxy and
//   the whole hand-over plus the Play that follows it; it guards
//   m_ActiveProxy and each proxy's m_Controller. Only the browser's thread
//   takes it, and it is taken first: before any lock of the real controller.
// - m_CallbackRegisterMutex serialises the registration of each proxy's
//   handler against event delivery and guards m_EventHandler and
//   m_EventUserData. It is taken last, after the controller's handler lock,
//   on the browser's thread and on the adapter's dispatch thread; nothing
//   takes m_MethodsMutex while holding it. The element's handler runs under
//   it and must not call a proxy command from the dispatch thread.
//
// Lock order of the whole plug-in (every lock is a recursive Mutex; a
// thread takes a lock only after those before it in its row):
//
//   browser's thread:   proxy m_MethodsMutex
//                       -> controller m_PlayMutex or m_HandlerMutex
//                       -> adapter m_ApiMutex or proxy m_CallbackRegisterMutex
//   dispatch thread:    adapter m_CallbackMutex
//                       -> controller m_HandlerMutex
//                       -> proxy m_CallbackRegisterMutex
//                       (reactions' adapter calls: m_CallbackMutex -> m_ApiMutex)
//
// Leaves, held for a copy only: the controller's m_WindowMutex and the
// event queue's lock (also taken by the library's thread, alone).
// The adapter's stop of its dispatch thread joins it without holding
// m_CallbackMutex; the browser's notification function runs on the
// dispatch thread with its locks held, so the backend table refuses every
// command that it makes into the plug-in, on either thread (see
// RefusedInsideNotification in backend/VideoBackend.cpp).
#ifndef PLAYBACK_PLAYBACKCONTROLLERPROXY_H
#define PLAYBACK_PLAYBACKCONTROLLERPROXY_H

#include "playback/IPlaybackController.h"
#include "playback/PlaybackControllerStub.h"
#include "support/Mutex.h"

class PlaybackControllerProxy : public IPlaybackController {
public:
    PlaybackControllerProxy();

    void SetPlaybackUrl(std::string url) override;
    bool SetPlaybackWindow(OVB_Rect& first, OVB_Rect& second) override;
    bool SetVolume(double volume) override;
    bool SetPlaybackRate(double rate) override;
    bool Play() override;
    bool Pause() override;
    bool Stop() override;
    bool GetPosition(double& seconds) override;
    bool SetPosition(double seconds) override;
    bool GetDuration(double& seconds) override;
    void RegisterPlaybackEventHandler(PlaybackEventHandler handler, void* user) override;
    virtual ~PlaybackControllerProxy();

    PlaybackControllerProxy(const PlaybackControllerProxy&) = delete;
    PlaybackControllerProxy& operator=(const PlaybackControllerProxy&) = delete;

    bool IsActivated();
    void MakeCurrentProxyActive();
    void Activate();
    void Reset();
    // The owner's seek still under way completes before a hand-over.
    void CompleteOwedSeek();
    void Notify(PlaybackEvents event);
    static void PlaybackEventHandlerProc(PlaybackEvents& event, void* user);

    // Makes the owner of the player, if any, give it up: at a hand-over, at
    // the owner's destruction, and before the real controller is destroyed
    // while elements still exist.
    static void ReleaseActiveProxy();

private:
    PlaybackControllerStub m_Stub;
    IPlaybackController* m_Controller;
    PlaybackEventHandler m_EventHandler;
    void* m_EventUserData;

    static PlaybackControllerProxy* m_ActiveProxy;
    static Mutex m_MethodsMutex;
    static Mutex m_CallbackRegisterMutex;
};

#endif
