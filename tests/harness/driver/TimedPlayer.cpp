// SPDX-License-Identifier: MIT
#include "TimedPlayer.h"

#include <string>
#include <vector>

#include "FakePlayer.h"
#include "VirtualTime.h"

// Shared with the timed actions, which may outlive the player object when
// a run ends with moves still to come.
struct TimedPlayer::Moves {
    // Number of the current transition. MoveNow and the destructor raise it, and a timed action
    // moves the player only if the number it took when scheduled still stands.
    std::atomic<int> m_Generation { 0 };
    // Timed actions that have not run yet, cancelled ones included until their time comes.
    std::atomic<int> m_ToCome { 0 };
    std::atomic<int> m_DelayMs { 0 };
    std::atomic<bool> m_SeekShowsSeeking { true };
    // When the last move scheduled for the current transition falls due.
    std::atomic<long long> m_LastMoveMs { 0 };
    std::atomic<bool> m_Live { false };
    std::atomic<long long> m_Reports { 0 };

    // The state is set before the report, so a callback that reads the player already sees next;
    // previous has to be read before that.
    void MoveTo(int next, int event)
    {
        FakePlayer& player = FakePlayer::Get();
        const int previous = player.State();
        player.SetState(next);
        player.Report(previous, next, event);
        ++m_Reports;
    }
};

TimedPlayer::TimedPlayer(VirtualTime& time)
    : m_Time(time)
    , m_Moves(std::make_shared<Moves>())
{
    FakePlayer& player = FakePlayer::Get();
    player.OnCall("vornstbapi_play", [this] { Start(); });
    player.OnCall("vornstbapi_pause", [this] { Pause(); });
    player.OnCall("vornstbapi_resume", [this] { Resume(); });
    player.OnCall("vornstbapi_stop", [this] { Stop(); });
    player.OnCall("vornstbapi_setPositionInSeconds", [this] { Seek(); });
}

TimedPlayer::~TimedPlayer()
{
    ++m_Moves->m_Generation;
}

void TimedPlayer::SetDelay(int milliseconds)
{
    m_Moves->m_DelayMs = milliseconds;
}

void TimedPlayer::SetSeekShowsSeeking(bool seeking)
{
    m_Moves->m_SeekShowsSeeking = seeking;
}

int TimedPlayer::MovesToCome() const
{
    return m_Moves->m_ToCome;
}

long long TimedPlayer::Reports() const
{
    return m_Moves->m_Reports;
}

void TimedPlayer::EndMedia()
{
    if (FakePlayer::Get().State() == VORNSTBAPI_STATE_PLAYING) {
        Close(VORNSTBAPI_EVENT_END_OF_MEDIA);
    }
}

// The adapter calls the library only in a state that allows the call.
void TimedPlayer::Start()
{
    FakePlayer& player = FakePlayer::Get();
    // The fake logs a call before it runs the hooks, so the last entry is the play that is
    // starting now.
    const std::vector<std::string> starts = player.CallsTo("vornstbapi_play");
    const bool live = !starts.empty() && starts.back().find("live") != std::string::npos;
    m_Moves->m_Live = live;
    player.SetCanPause(live ? 0 : 1);
    player.SetResult("vornstbapi_pause", live ? 1001 : 0);
    MoveNow(VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_EVENT_NONE);
    // With a delay of 300 and a start at 1000, buffering comes at 1300, playing at 1600 and the
    // media description at 1900.
    MoveLater(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_NONE);
    MoveLater(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
    MoveLater(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED);
}

void TimedPlayer::Pause()
{
    // Hooks run even for a call that failed, so the refused pause of a live stream gets here too
    // and must leave the state alone.
    if (!m_Moves->m_Live) {
        MoveNow(VORNSTBAPI_STATE_PAUSED, VORNSTBAPI_EVENT_NONE);
    }
}

void TimedPlayer::Resume()
{
    MoveNow(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
}

void TimedPlayer::Stop()
{
    // A stopped player has nothing to close, so a repeated stop reports nothing.
    if (FakePlayer::Get().State() != VORNSTBAPI_STATE_STOPPED) {
        Close(VORNSTBAPI_EVENT_EXTERNAL_ACTION);
    }
}

void TimedPlayer::Seek()
{
    if (m_Moves->m_SeekShowsSeeking) {
        MoveNow(VORNSTBAPI_STATE_SEEKING, VORNSTBAPI_EVENT_NONE);
        MoveLater(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_NONE);
    } else {
        MoveNow(VORNSTBAPI_STATE_BUFFERING, VORNSTBAPI_EVENT_NONE);
    }
    MoveLater(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_EVENT_NONE);
}

void TimedPlayer::Close(int event)
{
    MoveNow(VORNSTBAPI_STATE_DEINITIALIZING, event);
    MoveLater(VORNSTBAPI_STATE_STOPPED, VORNSTBAPI_EVENT_NONE);
}

// Raising the number first drops what the earlier transition still had scheduled. The moves that
// follow count from now, not from the last move of that transition.
void TimedPlayer::MoveNow(int next, int event)
{
    ++m_Moves->m_Generation;
    m_Moves->m_LastMoveMs = m_Time.NowMs();
    m_Moves->MoveTo(next, event);
}

void TimedPlayer::MoveLater(int next, int event)
{
    const std::shared_ptr<Moves> moves = m_Moves;
    const int generation = moves->m_Generation;
    // Delays add up along a transition. The delay is read here, so a later SetDelay does not shift
    // moves already scheduled.
    const long long due = moves->m_LastMoveMs + moves->m_DelayMs;
    moves->m_LastMoveMs = due;
    ++moves->m_ToCome;
    m_Time.At(due, [moves, generation, next, event] {
        // Counted down even for a cancelled move, so that a loop waiting for MovesToCome to reach
        // 0 ends.
        --moves->m_ToCome;
        if (moves->m_Generation == generation) {
            moves->MoveTo(next, event);
        }
    });
}
