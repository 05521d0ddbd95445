// The state check made before a library call: does the player's state
// allow it? A short-lived local of each adapter operation; it reads the
// state at most once, so a transition can compare the state the check saw.
#ifndef STB_VORNFSMSTATECHECKER_H
#define STB_VORNFSMSTATECHECKER_H

#include "stb/VornResultCodes.h"
#include "stb/VornStateMasks.h"

class VornFsmStateChecker {
public:
    explicit VornFsmStateChecker(VornStateMasks allowed);

    bool IsCheckFail() const { return m_Rc != STB_OK; }
    int GetRc() const { return m_Rc; }
    // The bit of the player's state: the one the check read, or read now.
    VornStateMasks GetCurrentFsmState();

private:
    int m_Rc;
    bool m_StateRead;
    VornStateMasks m_StateMask;
};

#endif
