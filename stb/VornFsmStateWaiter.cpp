// SPDX-License-Identifier: MIT
#include "stb/VornFsmStateWaiter.h"

#include "support/SystemTime.h"

namespace {

const int POLL_INTERVAL_MS = 100;
const useconds_t POLL_INTERVAL_US = 100000;

} // namespace

// Polling with a fixed sleep is the whole mechanism: the library's reports
// do not shorten a wait. A sleep follows every miss, the last one too.
VornFsmStateWaiter::VornFsmStateWaiter(VornStateMasks wanted, int timeoutMs)
    : m_DesiredStateReached(false)
    , m_TimeOut(false)
    , m_FinalState(STATE_MASK_UNKNOWN)
{
    const int polls = timeoutMs / POLL_INTERVAL_MS;
    for (int poll = 0; poll < polls; ++poll) {
        const int state = GetCurrentFsmState();
        if ((state & wanted) != 0) {
            m_DesiredStateReached = true;
            m_FinalState = state;
            return;
        }
        SystemTime::Sleep(POLL_INTERVAL_US);
    }
    m_TimeOut = true;
}

bool VornFsmStateWaiter::IsDesiredStateRiched() const
{
    return m_DesiredStateReached;
}

bool VornFsmStateWaiter::IsTimeOut() const
{
    return m_TimeOut;
}

int VornFsmStateWaiter::GetFinalState() const
{
    return m_FinalState;
}

VornStateMasks VornFsmStateWaiter::GetCurrentFsmState()
{
    VornStateMasks mask;
    ReadStateMask(mask);
    return mask;
}
