// SPDX-License-Identifier: MIT
// The simulator's own functions (vornsim.h).
#include "SimEngine.h"
#include "SimMedia.h"
#include "SimStates.h"
#include "SimTrace.h"
#include "vornsim.h"

#include <cstring>

extern "C" {

// Gives the host C access to the simulator: status, pace and the state observer go to the one
// SimEngine, the call observer to SimTrace.
int vornsim_status(VornSimStatus* status)
{
    if (status == nullptr)
        return SIM_RC_BAD_ARGUMENT;
    SimEngine::Instance().Status(*status);
    return SIM_RC_OK;
}

int vornsim_set_speedup(double factor)
{
    SimEngine::Instance().SetSpeedup(factor);
    return SIM_RC_OK;
}

// Only parses the URL; no playback is started. The reason is written only for a refused URL.
int vornsim_check_url(const char* url, char* reason, unsigned long size)
{
    SimMedia media = SimMedia::Parse(url);
    if (media.wellFormed)
        return SIM_RC_OK;
    if (reason != nullptr && size > 0) {
        // strncpy leaves a cut text unended, hence the explicit null: size 8 keeps seven
        // characters.
        std::strncpy(reason, media.refusal.c_str(), size - 1);
        reason[size - 1] = '\0';
    }
    return SIM_RC_BAD_ARGUMENT;
}

int vornsim_set_observer(vornsim_observer_func observer, void* user)
{
    SimEngine::Instance().SetObserver(observer, user);
    return SIM_RC_OK;
}

int vornsim_set_call_observer(vornsim_call_observer_func observer, void* user)
{
    SimTrace::SetCallObserver(observer, user);
    return SIM_RC_OK;
}

} // extern "C"
