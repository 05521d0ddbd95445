#include "FuzzEnvironment.h"

#include <cstdio>
#include <cstdlib>

#include "EventAudit.h"
#include "FakePlayer.h"
#include "VirtualTime.h"

void FuzzEnvironment::StartInput()
{
    // Never destroyed: the plug-in's threads come and go for the whole run.
    static VirtualTime* const time = new VirtualTime;
    (void)time;
    FakePlayer& player = FakePlayer::Get();
    player.Reset();
    player.SetStateAfter("vornstbapi_play", VORNSTBAPI_STATE_PLAYING);
    player.SetStateAfter("vornstbapi_pause", VORNSTBAPI_STATE_PAUSED);
    player.SetStateAfter("vornstbapi_resume", VORNSTBAPI_STATE_PLAYING);
    player.SetStateAfter("vornstbapi_stop", VORNSTBAPI_STATE_STOPPED);
}

VideoBackendFuncs& FuzzEnvironment::Backend()
{
    static VideoBackendFuncs table;
    static BrowserVideoFuncs browser = { sizeof browser, OVB_INTERFACE_VERSION, EventAudit::Notify };
    static const bool initialized = VideoInitialize(&browser, &table) == 0 && VideoShutdown() == 0;
    (void)initialized;
    return table;
}

void FuzzEnvironment::Expect(bool holds, const std::string& failure)
{
    if (holds) {
        return;
    }
    std::fprintf(stderr, "fuzz target: %s\n", failure.c_str());
    std::fflush(stderr);
    std::abort();
}
