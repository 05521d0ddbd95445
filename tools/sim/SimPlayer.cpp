// SPDX-License-Identifier: MIT
#include "SimPlayer.h"

#include "SimStates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Simulates a playback as a state machine on a clock that the caller pushes forward with Advance.
// Changes of state go through Enter, which queues a report, sets the state and arms the deadline
// of the new phase; TakeReport hands the reports out in order. While playing, the next change
// follows from position and speed, in other states from the deadline. A playback runs from stopped
// through initializing and buffering to playing, and through deinitializing back to stopped.
// Callers must advance the clock before acting, because new phases are timed from it.
const double NEVER = std::numeric_limits<double>::infinity();
// A position counts as reached within this much, so that rounding in the
// clock arithmetic cannot hold a change back.
const double POSITION_SLACK_MS = 0.001;
const double FINISHED_MS = 100.0;
const double DEINITIALIZING_MS = 50.0;
// Speeds are in units of 1/256 of normal: at 512, 1000 ms of clock move the position by 2000 ms,
// and negative speeds rewind.
const int NORMAL_SPEED = 256;
const int VIDEO_WIDTH = 1280;
const int VIDEO_HEIGHT = 720;

const int PAUSABLE = SimMask(VORNSTBAPI_STATE_PLAYING) | SimMask(VORNSTBAPI_STATE_SEEKING)
    | SimMask(VORNSTBAPI_STATE_BUFFERING);
const int STOPPABLE = SIM_MASK_ACTIVE | SimMask(VORNSTBAPI_STATE_FINISHED);
const int SEEKABLE = SimMask(VORNSTBAPI_STATE_PLAYING) | SimMask(VORNSTBAPI_STATE_PAUSED);
const int POSITIONED = SIM_MASK_ACTIVE | SimMask(VORNSTBAPI_STATE_FINISHED);

} // namespace

SimPlayer::SimPlayer()
    : m_State(VORNSTBAPI_STATE_STOPPED)
    , m_StateAfterSeek(VORNSTBAPI_STATE_PLAYING)
    , m_EndEvent(VORNSTBAPI_EVENT_NONE)
    , m_Clock(0.0)
    , m_Deadline(NEVER)
    , m_Position(0.0)
    , m_Speed(NORMAL_SPEED)
    , m_Opened(false)
    , m_Stalled(false)
    , m_AudioLanguage("eng")
{
}

void SimPlayer::Advance(double now)
{
    // Stops at each change on the way, so that its report carries its own time and the next phase
    // starts there. With the default clip played from 0 at clock 0, Advance(1500) enters buffering
    // at 400 and playing at 1000, and ends at position 500.
    for (double change = NextChange(); change <= now; change = NextChange()) {
        MoveClock(change);
        if (m_State == VORNSTBAPI_STATE_PLAYING)
            ChangeAtPosition();
        else
            ChangeAtDeadline();
    }
    MoveClock(now);
}

double SimPlayer::NextChange() const
{
    if (m_State == VORNSTBAPI_STATE_PLAYING)
        return PlayingChange();
    // Infinite while stopped or paused, as those states are entered without a deadline.
    return m_Deadline;
}

int SimPlayer::Play(const char* url)
{
    if (url == nullptr)
        return SIM_RC_BAD_ARGUMENT;
    if (m_State != VORNSTBAPI_STATE_STOPPED)
        return SIM_RC_WRONG_STATE;
    m_Media = SimMedia::Parse(url);
    m_Position = m_Settings.Peek(SimSetting::InitialPosition)[0] * 1000.0;
    m_Speed = m_Settings.Peek(SimSetting::InitialSpeed)[0];
    m_Opened = false;
    m_Stalled = false;
    m_EndEvent = VORNSTBAPI_EVENT_NONE;
    Enter(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_EVENT_NONE, m_Media.startupMs);
    return SIM_RC_OK;
}

int SimPlayer::Pause()
{
    // Pausing again succeeds without queueing another report.
    if (m_State == VORNSTBAPI_STATE_PAUSED)
        return SIM_RC_OK;
    if (!SimStateIn(m_State, PAUSABLE))
        return SIM_RC_WRONG_STATE;
    if (m_Media.live)
        return SIM_RC_NOT_AVAILABLE;
    // Replaces the running deadline, so a pause during seeking or buffering drops the rest of that
    // phase; Resume goes straight to playing.
    Enter(VORNSTBAPI_STATE_PAUSED, VORNSTBAPI_EVENT_NONE, -1.0);
    return SIM_RC_OK;
}

int SimPlayer::Resume()
{
    if (m_State != VORNSTBAPI_STATE_PAUSED)
        return SIM_RC_WRONG_STATE;
    EnterPlaying();
    return SIM_RC_OK;
}

int SimPlayer::Stop()
{
    if (!SimStateIn(m_State, STOPPABLE))
        return SIM_RC_WRONG_STATE;
    // Success means that stopping has begun. The player is stopped DEINITIALIZING_MS later, and
    // until then Play returns the wrong-state code.
    Deinitialize(VORNSTBAPI_EVENT_EXTERNAL_ACTION);
    return SIM_RC_OK;
}

int SimPlayer::SetPositionInSeconds(int seconds)
{
    if (!SimStateIn(m_State, SEEKABLE))
        return SIM_RC_WRONG_STATE;
    if (!m_Media.HasLength())
        return SIM_RC_NOT_AVAILABLE;
    if (seconds < 0)
        return SIM_RC_BAD_ARGUMENT;
    // The position moves before the seek's time has passed, so the report of seeking already
    // carries the target. In a 30 s clip, second 45 becomes 30000 ms.
    m_Position = std::min(seconds * 1000.0, m_Media.durationMs);
    // Must be saved before Enter overwrites m_State.
    m_StateAfterSeek = m_State;
    Enter(VORNSTBAPI_STATE_SEEKING, VORNSTBAPI_EVENT_NONE, m_Media.seekMs);
    return SIM_RC_OK;
}

int SimPlayer::SetSpeed(int speed)
{
    if (!SimStateIn(m_State, SIM_MASK_ACTIVE))
        return SIM_RC_WRONG_STATE;
    if (std::abs(speed) > 32 * NORMAL_SPEED)
        return SIM_RC_BAD_ARGUMENT;
    if (speed != NORMAL_SPEED && m_Media.live)
        return SIM_RC_NOT_AVAILABLE;
    // Queues no report and keeps the state; the next MoveClock uses the new speed. Speed 0 is
    // accepted and holds the position while playing.
    m_Speed = speed;
    return SIM_RC_OK;
}

int SimPlayer::SetSpeedAndPositionInSeconds(int speed, int seconds)
{
    if (m_State != VORNSTBAPI_STATE_PLAYING)
        return SIM_RC_WRONG_STATE;
    // Comes first, so a refused speed leaves the position untouched.
    int result = SetSpeed(speed);
    return result != SIM_RC_OK ? result : SetPositionInSeconds(seconds);
}

int SimPlayer::GetSpeed(int& speed) const
{
    if (!SimStateIn(m_State, SIM_MASK_ACTIVE))
        return SIM_RC_WRONG_STATE;
    speed = m_Speed;
    return SIM_RC_OK;
}

int SimPlayer::GetPositionInSeconds(int& seconds) const
{
    if (!SimStateIn(m_State, POSITIONED))
        return SIM_RC_WRONG_STATE;
    seconds = static_cast<int>(m_Position / 1000.0);
    return SIM_RC_OK;
}

int SimPlayer::GetLengthInSeconds(int& seconds) const
{
    // m_Opened becomes true on first reaching playing, so there is no length to ask for during the
    // initial buffering.
    if (!m_Opened || !SimStateIn(m_State, SIM_MASK_OPEN))
        return SIM_RC_WRONG_STATE;
    if (!m_Media.HasLength())
        return SIM_RC_NOT_AVAILABLE;
    // Rounds to the nearest second, while GetPositionInSeconds cuts down: at the end of a 29.6 s
    // clip the length is 30 and the position 29.
    seconds = static_cast<int>(std::lround(m_Media.durationMs / 1000.0));
    return SIM_RC_OK;
}

int SimPlayer::HasLength(int& hasLength) const
{
    if (!m_Opened || !SimStateIn(m_State, SIM_MASK_OPEN))
        return SIM_RC_WRONG_STATE;
    hasLength = m_Media.HasLength() ? 1 : 0;
    return SIM_RC_OK;
}

int SimPlayer::CanPause(int& canPause) const
{
    if (!m_Opened || !SimStateIn(m_State, SIM_MASK_OPEN))
        return SIM_RC_WRONG_STATE;
    canPause = m_Media.live ? 0 : 1;
    return SIM_RC_OK;
}

void SimPlayer::GetVideoSize(int& width, int& height) const
{
    width = m_Opened ? VIDEO_WIDTH : 0;
    height = m_Opened ? VIDEO_HEIGHT : 0;
}

int SimPlayer::SetDefaultAudioLanguage(const char* language)
{
    if (!SimStateIn(m_State, SIM_MASK_ACTIVE))
        return SIM_RC_WRONG_STATE;
    // A length equal to the array's size is refused too, since the strcpy below also writes the
    // terminator.
    if (language == nullptr || *language == '\0' || std::strlen(language) >= sizeof(m_AudioLanguage))
        return SIM_RC_BAD_ARGUMENT;
    std::strcpy(m_AudioLanguage, language);
    return SIM_RC_OK;
}

int SimPlayer::GetDefaultAudioLanguage(char*& language)
{
    if (!SimStateIn(m_State, SIM_MASK_ACTIVE))
        return SIM_RC_WRONG_STATE;
    // Points into the player itself, so a later SetDefaultAudioLanguage changes the text the
    // caller sees.
    language = m_AudioLanguage;
    return SIM_RC_OK;
}

bool SimPlayer::TakeReport(SimReport& report)
{
    if (m_Reports.empty())
        return false;
    report = m_Reports.front();
    m_Reports.pop_front();
    return true;
}

void SimPlayer::Enter(vornstbapi_playbackState next, vornstbapi_playbackEvent event, double phaseMs)
{
    // Queued before the assignment, because the report names the state being left.
    m_Reports.push_back(SimReport { m_State, next, event, m_Clock, m_Position });
    m_State = next;
    // A negative phase has no timed end. A phase of 0 is due at once, within the same Advance.
    m_Deadline = phaseMs >= 0.0 ? m_Clock + phaseMs : NEVER;
}

void SimPlayer::EnterPlaying()
{
    Enter(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE, -1.0);
    // Later entries, after a pause, seek or stall, skip the description report; Play and the
    // return to stopped reset the flag.
    if (m_Opened)
        return;
    m_Opened = true;
    if (m_Media.HasLength())
        m_Reports.push_back(SimReport { VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_PLAYING,
            VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED, m_Clock, m_Position });
}

void SimPlayer::Deinitialize(vornstbapi_playbackEvent event)
{
    // Kept after the player has stopped, until the next Play clears it.
    m_EndEvent = event;
    Enter(VORNSTBAPI_STATE_DEINITIALIZING, event, DEINITIALIZING_MS);
}

void SimPlayer::MoveClock(double now)
{
    // The clock never runs backwards; a change already due is handled without moving it.
    if (now <= m_Clock)
        return;
    if (m_State == VORNSTBAPI_STATE_PLAYING) {
        m_Position += (now - m_Clock) * m_Speed / NORMAL_SPEED;
        m_Position = std::max(0.0, m_Position);
        if (m_Media.HasLength())
            m_Position = std::min(m_Position, m_Media.durationMs);
    }
    m_Clock = now;
}

void SimPlayer::ChangeAtDeadline()
{
    switch (m_State) {
    case VORNSTBAPI_STATE_INITIALIZING:
        // A bad URL and fail=open show up here, after the startup time, rather than as an error
        // from Play.
        if (!m_Media.wellFormed || m_Media.failure == SimFailure::Open)
            Deinitialize(VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED);
        else
            Enter(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_NONE, m_Media.bufferingMs);
        break;
    case VORNSTBAPI_STATE_BUFFERING:
        if (m_Media.failure == SimFailure::Format)
            Deinitialize(VORNSTBAPI_EVENT_ERROR_MEDIA_FORMAT_NOT_SUPPORTED);
        else
            EnterPlaying();
        break;
    case VORNSTBAPI_STATE_SEEKING:
        // A seek made while paused returns to paused without buffering.
        if (m_StateAfterSeek == VORNSTBAPI_STATE_PAUSED)
            Enter(VORNSTBAPI_STATE_PAUSED, VORNSTBAPI_EVENT_NONE, -1.0);
        else
            Enter(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_NONE, m_Media.bufferingMs);
        break;
    case VORNSTBAPI_STATE_FINISHED:
        Deinitialize(VORNSTBAPI_EVENT_END_OF_MEDIA);
        break;
    case VORNSTBAPI_STATE_DEINITIALIZING:
        m_Opened = false;
        // Reset before Enter, so the report of stopped carries position 0.
        m_Position = 0.0;
        Enter(VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_EVENT_NONE, -1.0);
        break;
    default:
        // Clears the deadline, which would otherwise stay due and keep Advance looping.
        m_Deadline = NEVER;
        break;
    }
}

// In this order when several fall on one position: a read failure ends the
// playback before a stall or the end could be seen.
void SimPlayer::ChangeAtPosition()
{
    if (m_Media.failure == SimFailure::Read && Reached(m_Media.ReadFailureMs())) {
        Deinitialize(VORNSTBAPI_EVENT_ERROR_MEDIA_READ_FAILED);
    } else if (m_Media.stallAtMs >= 0.0 && !m_Stalled && Reached(m_Media.stallAtMs)) {
        // One stall per playback: seeking back before it does not bring it again.
        m_Stalled = true;
        Enter(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_MEDIA_READ_STALLED, m_Media.bufferingMs);
    } else if (m_Media.HasLength() && Reached(m_Media.durationMs)) {
        // Set exactly, since the position may be a rounding error short of the end, or an initial
        // position beyond it.
        m_Position = m_Media.durationMs;
        Enter(VORNSTBAPI_STATE_FINISHED, VORNSTBAPI_EVENT_END_OF_MEDIA, FINISHED_MS);
    } else if (m_Speed < 0 && m_Position <= POSITION_SLACK_MS) {
        // Rewinding into the start goes on forward, as a remote's rewind does.
        m_Position = 0.0;
        // With a negative speed at position 0, PlayingChange would name the present moment again
        // and Advance would never finish.
        m_Speed = NORMAL_SPEED;
    }
}

double SimPlayer::PlayingChange() const
{
    // Rewinding has the start as its one target: from 4000 ms at -512 it is 2000 ms away.
    if (m_Speed < 0)
        return m_Clock + m_Position * NORMAL_SPEED / -m_Speed;
    double change = NEVER;
    if (m_Media.failure == SimFailure::Read)
        change = std::min(change, TimeToReach(m_Media.ReadFailureMs()));
    if (m_Media.stallAtMs >= 0.0 && !m_Stalled)
        change = std::min(change, TimeToReach(m_Media.stallAtMs));
    if (m_Media.HasLength())
        change = std::min(change, TimeToReach(m_Media.durationMs));
    return change;
}

double SimPlayer::TimeToReach(double target) const
{
    // Tested before the speed, so a target already passed, for instance by a seek, is due now even
    // at speed 0.
    if (Reached(target))
        return m_Clock;
    if (m_Speed <= 0)
        return NEVER;
    // A point on the clock, not a wait: from 10000 to 30000 ms at 512 it lies 10000 ms ahead. The
    // check above also keeps a speed of 0 out of the division.
    return m_Clock + (target - m_Position) * NORMAL_SPEED / m_Speed;
}

bool SimPlayer::Reached(double target) const
{
    return m_Position >= target - POSITION_SLACK_MS;
}
