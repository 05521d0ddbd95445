// SPDX-License-Identifier: MIT
// A run of the browser's requests against a player that takes its time
// (TimedPlayer), decoded from bytes so that the property test (bytes from
// a seeded generator) and the fuzzer (the fuzzer's bytes) share it: plays,
// pauses, seeks, volumes and rectangles on three elements, hand-overs
// (a play of another element), destroy and new, the end of the media,
// the player's delays, time passing and the dispatch thread delivering.
// When the bytes run out the player settles, and the run is checked:
// - the player is where the owner last asked it to be: playing, or ended
//   (the media ended after the request); paused, or stopped for a live
//   stream; stopped when no element owns it;
// - every g_set_position that returned 0 got exactly one "seek complete"
//   (beside the one of each start), for every element still there;
// - no event reached an element after another element's g_play returned,
//   nor after its g_destroy;
// - no call held the browser longer than its bound.
//
// The dispatch thread runs in lock-step (DispatchControl, installed by the
// caller with the VirtualTime); the run makes its own VideoInitialize and
// VideoShutdown.
//
//   RequestRun run(time);
//   run.Run(decoder);
//   EXPECT_EQ(std::vector<std::string> {}, run.Failures()) << run.Steps();
#ifndef TESTS_HARNESS_REQUESTRUN_H
#define TESTS_HARNESS_REQUESTRUN_H

#include <memory>
#include <string>
#include <vector>

#include "CommandDecoder.h"
#include "ovb_backend.h"

class VirtualTime;

class RequestRun {
public:
    explicit RequestRun(VirtualTime& time);
    ~RequestRun();

    RequestRun(const RequestRun&) = delete;
    RequestRun& operator=(const RequestRun&) = delete;

    void Run(CommandDecoder& bytes);
    std::vector<std::string> Failures() const;
    // What the run did, one step a line.
    std::string Steps() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};

#endif
