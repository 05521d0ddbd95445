// SPDX-License-Identifier: MIT
// The fake player acting as a box's player that takes its time: a start
// opens the media and only later buffers and plays, a seek seeks (or only
// buffers) for a while, a stop or the end of the media closes it for a
// while before "stopped"; pause and resume are at once. Every move is a
// report from the caller's thread, made when virtual time reaches it, so
// that a run replays exactly. Media whose URL holds "live" cannot be
// paused: the player refuses the pause with 1001.
//
//   TimedPlayer player(time);   // after FakePlayer::Reset
//   player.SetDelay(300);       // the next moves take 300 ms each
//   player.EndMedia();          // a playing media ends
//   while (player.MovesToCome() > 0) { time.Advance(1000); }
//
// The player reports each move into the adapter's queue, which holds 100:
// a run lets the dispatch thread deliver before it fills.
//
// A move belongs to the transition that scheduled it: a later transition
// cancels the moves still to come.
#ifndef TESTS_HARNESS_TIMEDPLAYER_H
#define TESTS_HARNESS_TIMEDPLAYER_H

#include <atomic>
#include <memory>

class VirtualTime;

class TimedPlayer {
public:
    explicit TimedPlayer(VirtualTime& time);
    // Cancels the moves still to come.
    ~TimedPlayer();

    TimedPlayer(const TimedPlayer&) = delete;
    TimedPlayer& operator=(const TimedPlayer&) = delete;

    void SetDelay(int milliseconds);
    // A seek shows "seeking" first, or only buffers.
    void SetSeekShowsSeeking(bool seeking);
    // The playing media ends: the player closes it, then stops.
    void EndMedia();
    int MovesToCome() const;
    // Reports made so far.
    long long Reports() const;

private:
    struct Moves;

    void Start();
    void Pause();
    void Resume();
    void Stop();
    void Seek();
    void Close(int event);
    // The player moves to next now and reports it.
    void MoveNow(int next, int event);
    // The same after the delay, after the moves already scheduled.
    void MoveLater(int next, int event);

    VirtualTime& m_Time;
    std::shared_ptr<Moves> m_Moves;
};

#endif
