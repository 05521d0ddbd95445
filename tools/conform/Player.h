// SPDX-License-Identifier: MIT
// The player as the checks drive it: state reads, waits for a state, and
// the way back to stopped between checks. Waits poll the state the way the
// plug-in does, only faster, and also look again at once after each report.
#ifndef TOOLS_CONFORM_PLAYER_H
#define TOOLS_CONFORM_PLAYER_H

#include "PlayerLibrary.h"
#include "ReportLog.h"

#include <string>

class Player {
public:
    Player(PlayerLibrary& library, ReportLog& log)
        : m_Library(library)
        , m_Log(log)
    {
    }

    // One bit per state, for sets of states.
    static int Bit(int state)
    {
        return state >= 1 && state <= 8 ? 1 << state : 0;
    }

    // The state, or 0 when the library does not give one.
    int State();
    // True once the state is one of `wanted`; `seen` is the last state read.
    bool WaitForState(int wanted, double seconds, int& seen);
    bool WaitForState(int wanted, double seconds);
    // Stops whatever plays, waits for stopped and for the reports to
    // settle. On failure `why` says where the player stayed.
    bool ReturnToStopped(double seconds, std::string& why);

private:
    PlayerLibrary& m_Library;
    ReportLog& m_Log;
};

#endif
