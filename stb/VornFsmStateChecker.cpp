#include "stb/VornFsmStateChecker.h"

#include "vornstbapi.h"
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
    vornstbapi_playbackState state = UNREAD_STATE;
    const int result = vornstbapi_getPlaybackState(&state);
    if (result != 0) {
        m_Rc = MapLibraryResult(result);
        return;
    }
    m_StateMask = StateToMask(state);
    m_StateRead = true;
    const bool allowedNow = m_StateMask != STATE_MASK_UNKNOWN && (m_StateMask & allowed) != 0;
    m_Rc = allowedNow ? STB_OK : STB_INVALID_STATE;
}

VornStateMasks VornFsmStateChecker::GetCurrentFsmState()
{
    if (!m_StateRead) {
        vornstbapi_playbackState state = UNREAD_STATE;
        m_StateMask = vornstbapi_getPlaybackState(&state) == 0 ? StateToMask(state) : STATE_MASK_UNKNOWN;
        m_StateRead = true;
    }
    return static_cast<VornStateMasks>(m_StateMask);
}
