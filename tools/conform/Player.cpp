// SPDX-License-Identifier: MIT
#include "Player.h"

#include "PlayerNames.h"
#include "VornNames.h"

namespace {

// Reads the player's state and polls it until it is among the wanted ones or time runs out. A
// failed read gives 0, which has no bit, so a wait simply goes on.
const double POLL_SECONDS = 0.01;
// Reports of a stop still under way when the state already reads stopped.
const double SETTLE_SECONDS = 0.05;

} // namespace

int Player::State()
{
    m_Log.NoteCaller();
    vornstbapi_playbackState state = VORNSTBAPI_STATE_STOPPED;
    if (m_Library.getPlaybackState(&state) != 0)
        return 0;
    return state;
}

bool Player::WaitForState(int wanted, double seconds, int& seen)
{
    double deadline = m_Log.Now() + seconds;
    for (;;) {
        // Read before the deadline test, so even a wait of 0 seconds looks once.
        seen = State();
        if ((Bit(seen) & wanted) != 0)
            return true;
        if (m_Log.Now() >= deadline)
            return false;
        m_Log.Nap(POLL_SECONDS);
    }
}

bool Player::WaitForState(int wanted, double seconds)
{
    int seen = 0;
    return WaitForState(wanted, seconds, seen);
}

bool Player::ReturnToStopped(double seconds, std::string& why)
{
    int state = State();
    // A player already deinitializing gets no second stop, only the wait.
    if (state != VORNSTBAPI_STATE_STOPPED && state != VORNSTBAPI_STATE_DEINITIALIZING)
        m_Library.stop();
    if (!WaitForState(Bit(VORNSTBAPI_STATE_STOPPED), seconds, state)) {
        why = std::string("still '") + VornNames::StateName(state) + "'";
        return false;
    }
    m_Log.WaitQuiet(SETTLE_SECONDS, seconds);
    return true;
}
