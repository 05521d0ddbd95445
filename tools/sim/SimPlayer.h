// SPDX-License-Identifier: MIT
// The simulated player's state machine, without threads or clocks.
//
// Time is simulated milliseconds that the owner hands in with Advance; every
// timed change (start-up, buffering, seeking, the end of the clip) happens
// inside Advance, at the simulated moment it is due, so a test can run a
// whole playback in a few calls. The commands change the state at once and
// queue the (previous, next, event) reports that the owner delivers.
// Result codes are those of the player library (SimStates.h).
#ifndef TOOLS_SIM_SIMPLAYER_H
#define TOOLS_SIM_SIMPLAYER_H

#include "SimMedia.h"
#include "SimSettings.h"
#include "vornstbapi.h"

#include <deque>

struct SimReport {
    vornstbapi_playbackState previous;
    vornstbapi_playbackState next;
    vornstbapi_playbackEvent event;
    double clockMs = 0.0;    // simulated time of the change
    double positionMs = 0.0; // the position then
};

class SimPlayer {
public:
    SimPlayer();

    // Runs the player up to the simulated time `now`; earlier times are ignored.
    void Advance(double now);
    // The simulated time at which Advance would next change something.
    double NextChange() const;

    int Play(const char* url);
    int Pause();
    int Resume();
    int Stop();
    int SetPositionInSeconds(int seconds);
    int SetSpeed(int speed);
    int SetSpeedAndPositionInSeconds(int speed, int seconds);

    int GetSpeed(int& speed) const;
    int GetPositionInSeconds(int& seconds) const;
    int GetLengthInSeconds(int& seconds) const;
    int HasLength(int& hasLength) const;
    int CanPause(int& canPause) const;
    void GetVideoSize(int& width, int& height) const;
    int SetDefaultAudioLanguage(const char* language);
    int GetDefaultAudioLanguage(char*& language);

    bool TakeReport(SimReport& report);

    vornstbapi_playbackState State() const
    {
        return m_State;
    }
    double Clock() const
    {
        return m_Clock;
    }
    double PositionMs() const
    {
        return m_Position;
    }
    int Speed() const
    {
        return m_Speed;
    }
    const SimMedia& Media() const
    {
        return m_Media;
    }
    // The event that ended the last playback; "no event" while one runs.
    vornstbapi_playbackEvent EndEvent() const
    {
        return m_EndEvent;
    }
    SimSettings& Settings()
    {
        return m_Settings;
    }
    const SimSettings& Settings() const
    {
        return m_Settings;
    }

private:
    void Enter(vornstbapi_playbackState next, vornstbapi_playbackEvent event, double phaseMs);
    void EnterPlaying();
    void Deinitialize(vornstbapi_playbackEvent event);
    void MoveClock(double now);
    void ChangeAtDeadline();
    void ChangeAtPosition();
    double PlayingChange() const;
    double TimeToReach(double target) const;
    bool Reached(double target) const;

    SimSettings m_Settings;
    SimMedia m_Media;
    vornstbapi_playbackState m_State;
    vornstbapi_playbackState m_StateAfterSeek;
    vornstbapi_playbackEvent m_EndEvent;
    double m_Clock;
    double m_Deadline;
    double m_Position;
    int m_Speed;
    bool m_Opened;
    bool m_Stalled;
    char m_AudioLanguage[8];
    std::deque<SimReport> m_Reports;
};

#endif
