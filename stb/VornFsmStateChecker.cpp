#include "stb/VornFsmStateChecker.h"

#include "stb/VornResultCodes.h"

VornFsmStateChecker::VornFsmStateChecker(VornStateMasks allowed)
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

VornStateMasks VornFsmStateChecker::GetCurrentFsmState()
{
    if (!m_StateRead) {
        ReadStateMask(m_StateMask);
        m_StateRead = true;
    }
    return m_StateMask;
}
