// SPDX-License-Identifier: MIT
// Puts the adapter's dispatch thread in lock-step with the browser's
// thread, so that a run of the plug-in replays exactly: the dispatch thread
// delivers only while the browser's thread waits for it in Drain, and
// otherwise waits at its start or in its idle sleep, holding no lock.
//
//   VirtualTime time;
//   DispatchControl::Install(time);     // from now on, lock-step
//   ... commands and reports on the browser's thread, queued ...
//   DispatchControl::Drain();           // everything queued is delivered
//   DispatchControl::Uninstall();       // before the VirtualTime goes
//
// The start is held by wrapping pthread_create (every binary that links the
// stress harness is linked with -Wl,--wrap=pthread_create); only the
// adapter's own thread routine is held, and only while installed. The idle
// sleep is the dispatch thread's 50 ms poll, seen through VirtualTime. When
// the plug-in unregisters from the library, which its stop of the dispatch
// thread does first, the thread runs freely until it ends, since the stop
// waits for it: the browser's thread is inside that wait meanwhile.
#ifndef TESTS_HARNESS_DISPATCHCONTROL_H
#define TESTS_HARNESS_DISPATCHCONTROL_H

class VirtualTime;

class DispatchControl {
public:
    // Once per VirtualTime, after FakePlayer::Reset.
    static void Install(VirtualTime& time);
    // After each later FakePlayer::Reset, which forgets the fake's hooks.
    static void WatchPlayer();
    static void Uninstall();
    // Lets the dispatch thread, if one runs, deliver everything queued and
    // returns once it waits again with its queue empty, or has ended.
    static void Drain();
    // Whether a dispatch thread exists (started and not ended).
    static bool DispatchThreadAlive();
    // The next dispatch thread cannot be started: its pthread_create fails
    // with EAGAIN, as when the process has run out of threads. Works with
    // or without lock-step.
    static void FailNextStart();
};

#endif
