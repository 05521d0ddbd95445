// The simulator's own functions (vornsim.h).
#include "SimEngine.h"
#include "SimStates.h"
#include "vornsim.h"

extern "C" {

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

int vornsim_set_observer(vornsim_observer_func observer, void* user)
{
    SimEngine::Instance().SetObserver(observer, user);
    return SIM_RC_OK;
}

} // extern "C"
