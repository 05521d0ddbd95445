// SPDX-License-Identifier: MIT
#include "stb/VornFsmStateChecker.h"

#include "stb/VornResultCodes.h"

// After a STATE_MASK_ANY check, which reads nothing, the first call reads the state; later calls
// return that same mask.
VornStateMasks VornFsmStateChecker::GetCurrentFsmState()
{
    if (!m_StateRead) {
        ReadStateMask(m_StateMask);
        m_StateRead = true;
    }
    return m_StateMask;
}
