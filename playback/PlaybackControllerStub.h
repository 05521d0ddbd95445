// SPDX-License-Identifier: MIT
// The controller an element's proxy talks to while the element does not
// own the player: it records the settings so that the proxy can hand them
// to the real controller at the takeover, answers from what it recorded,
// and reports success for everything: a seek completes at once, since the
// position is recorded where the element's media will start. No lock: only its proxy reaches it,
// under the proxies' class-wide lock.
#ifndef PLAYBACK_PLAYBACKCONTROLLERSTUB_H
#define PLAYBACK_PLAYBACKCONTROLLERSTUB_H

#include "playback/IPlaybackController.h"

class PlaybackControllerStub : public IPlaybackController {
public:
    PlaybackControllerStub();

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
    virtual ~PlaybackControllerStub();

    std::string GetPlaybackUrl();
    bool GetPlaybackWindow(OVB_Rect& first, OVB_Rect& second);
    bool GetVolume(double& volume);
    bool GetPlaybackRate(double& rate);
    void Notify(PlaybackEvents event);

    static const OVB_Rect NULL_RECTANGLE;

private:
    std::string m_PlaybackUrl;
    OVB_Rect m_FirstRect;
    OVB_Rect m_SecondRect;
    double m_Volume;
    double m_Position;
    double m_PlaybackRate;
    PlaybackEventHandler m_EventHandler;
    void* m_EventUserData;
};

#endif
