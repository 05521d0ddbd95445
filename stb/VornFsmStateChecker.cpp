#include "stb/VornFsmStateChecker.h"

#include "vornstbapi.h"
#include "stb/VornResultCodes.h"

VornStateMasks VornFsmStateChecker::GetCurrentFsmState()
{
    if (!m_StateRead) {
        vornstbapi_playbackState state;
        m_StateMask = vornstbapi_getPlaybackState(&state) == 0 ? StateToMask(state) : STATE_MASK_UNKNOWN;
        m_StateRead = true;
    }
    return static_cast<VornStateMasks>(m_StateMask);
}
