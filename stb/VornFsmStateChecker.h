// SPDX-License-Identifier: MIT
// The state check made before a library call: does the player's state
// allow it? A short-lived local of each adapter operation; it reads the
// state at most once, so a transition can compare the state the check saw.
#ifndef STB_VORNFSMSTATECHECKER_H
#define STB_VORNFSMSTATECHECKER_H

#include "stb/VornResultCodes.h"
#include "stb/VornStateMasks.h"

class VornFsmStateChecker {
public:
    // Inline, as the state read it makes: every adapter operation makes
    // one, and out of line its call costs a tenth of the operation.
    explicit VornFsmStateChecker(VornStateMasks allowed)
        : m_Rc(STB_OK)
        , m_StateRead(false)
        , m_StateMask(STATE_MASK_UNKNOWN)
    {
        if (allowed == STATE_MASK_ANY) {
            return;
        }
        if (allowed == STATE_MASK_NONE) {
            m_Rc = STB_INVALID_STATE;
            return;
        }
        const int result = ReadStateMask(m_StateMask);
        if (result != 0) {
            m_Rc = MapLibraryResult(result);
            return;
        }
        m_StateRead = true;
        const bool allowedNow = m_StateMask != STATE_MASK_UNKNOWN && (m_StateMask & allowed) != 0;
        m_Rc = allowedNow ? STB_OK : STB_INVALID_STATE;
    }

    bool IsCheckFail() const
    {
        return m_Rc != STB_OK;
    }
    int GetRc() const
    {
        return m_Rc;
    }
    // The bit of the player's state: the one the check read, or read now.
    VornStateMasks GetCurrentFsmState();

private:
    int m_Rc;
    bool m_StateRead;
    VornStateMasks m_StateMask;
};

#endif
