// Scripts the fake player as a box whose player follows every transition
// at once: after play it reports playing, after pause paused, after resume
// playing, after stop stopped, so that each transition's wait ends at its
// first poll. Its media can be paused (not live). Call after
// FakePlayer::Reset; a test changes what it needs afterwards.
#ifndef TESTS_BACKEND_FOLLOWINGPLAYER_H
#define TESTS_BACKEND_FOLLOWINGPLAYER_H

class FollowingPlayer {
public:
    static void Script();
};

#endif
