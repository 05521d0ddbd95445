// SPDX-License-Identifier: MIT
// The fake player following every transition that the library accepts:
// play leads to the given state (playing, or initializing where reports
// are to move the player on), pause to paused, resume to playing and stop
// to stopped, so that the plug-in's waits end at their first poll. Call it
// after FakePlayer::Reset; a test adds what else it needs afterwards.
//
//   FakePlayer::Get().Reset();
//   PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
//   FakePlayer::Get().SetCanPause(1);
#ifndef TESTS_HARNESS_PLAYERSCRIPT_H
#define TESTS_HARNESS_PLAYERSCRIPT_H

class PlayerScript {
public:
    static void FollowTransitions(int stateAfterPlay);
};

#endif
