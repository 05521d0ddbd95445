// SPDX-License-Identifier: MIT
// Waits, in its constructor, until the player shows one of the wanted
// states or the time limit passes: one state read at once, then one every
// 100 ms. A short-lived local of the adapter's transitions.
#ifndef STB_VORNFSMSTATEWAITER_H
#define STB_VORNFSMSTATEWAITER_H

#include "stb/VornStateMasks.h"

class VornFsmStateWaiter {
public:
    VornFsmStateWaiter(VornStateMasks wanted, int timeoutMs);

    bool IsDesiredStateRiched() const;
    bool IsTimeOut() const;
    int GetFinalState() const;
    // The bit of the player's state, read afresh at every call.
    static VornStateMasks GetCurrentFsmState();

private:
    bool m_DesiredStateReached;
    bool m_TimeOut;
    int m_FinalState;
};

#endif
