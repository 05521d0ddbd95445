// SPDX-License-Identifier: MIT
// Tells a test when one chosen thread is about to wait for a lock that
// another thread holds, without any time-out: the test binary links with
// -Wl,--wrap=pthread_mutex_lock, so every pthread_mutex_lock of the plug-in
// and of the test comes here first. For the watched thread a lock is tried
// before it is waited for; a busy one is announced, then waited for as
// usual. Every other thread locks straight through.
//
//   LockWatch::Watch(pthread_self());
//   ... on another thread: LockWatch::WaitUntilBlockedOr(done, limit) ...
//   g_destroy(...);   // announces itself if it must wait for a lock
//   LockWatch::Stop();
//
// That a thread announced itself does not say on which lock it waits; the
// tests keep every other thread still, so only the plug-in's locks held by
// the thread under test can be busy.
#ifndef TESTS_INFLIGHT_LOCKWATCH_H
#define TESTS_INFLIGHT_LOCKWATCH_H

#include <pthread.h>

#include <chrono>
#include <functional>

class LockWatch {
public:
    static void Watch(pthread_t thread);
    static void Stop();

    // Wakes WaitUntilBlockedOr to look at its condition again.
    static void Poke();
    // Waits until the watched thread waits for a busy lock or done() holds;
    // false when limit passed first (a failure guard, never the normal way
    // out). True also when the thread blocked before the call.
    static bool WaitUntilBlockedOr(const std::function<bool()>& done, std::chrono::milliseconds limit);
    static bool Blocked();
};

#endif
