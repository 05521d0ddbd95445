/*
 * Ties four playback calls of the shared fake player to the states they lead to.
 */
#include "FollowingPlayer.h"

#include "FakePlayer.h"

void FollowingPlayer::Script()
{
    // Bound by reference: a copy would leave the shared player unscripted.
    FakePlayer& player = FakePlayer::Get();
    player.SetStateAfter("vornstbapi_play", VORNSTBAPI_STATE_PLAYING);
    player.SetStateAfter("vornstbapi_pause", VORNSTBAPI_STATE_PAUSED);
    player.SetStateAfter("vornstbapi_resume", VORNSTBAPI_STATE_PLAYING);
    player.SetStateAfter("vornstbapi_stop", VORNSTBAPI_STATE_STOPPED);
    player.SetCanPause(1);
}
