// SPDX-License-Identifier: MIT
#include "PlayerScript.h"

#include "FakePlayer.h"

// Scripts the fake's four transition calls so that one that succeeds sets the reported state,
// while a failed one leaves it unchanged.
void PlayerScript::FollowTransitions(int stateAfterPlay)
{
    FakePlayer& player = FakePlayer::Get();
    player.SetStateAfter("vornstbapi_play", stateAfterPlay);
    player.SetStateAfter("vornstbapi_pause", VORNSTBAPI_STATE_PAUSED);
    player.SetStateAfter("vornstbapi_resume", VORNSTBAPI_STATE_PLAYING);
    player.SetStateAfter("vornstbapi_stop", VORNSTBAPI_STATE_STOPPED);
}
