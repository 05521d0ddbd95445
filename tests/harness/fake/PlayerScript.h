// The fake player following every transition that the library accepts:
// play leads to the given state (playing, or initializing where reports
// are to move the player on), pause to paused, resume to playing and stop
// to stopped, so that the plug-in's waits end at their first poll.
//
//   FakePlayer::Get().Reset();
//   PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
#ifndef TESTS_STRESS_PLAYERSCRIPT_H
#define TESTS_STRESS_PLAYERSCRIPT_H

class PlayerScript {
public:
    static void FollowTransitions(int stateAfterPlay);
};

#endif
