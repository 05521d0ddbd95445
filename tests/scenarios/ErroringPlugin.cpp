// SPDX-License-Identifier: MIT
// A plug-in over a player library that is not the simulator, as vbhost
// meets it on a box: each play fails to open, the plug-in writes its
// [ERROR] line for the player's report on a thread of its own, as the
// real plug-in's dispatch thread does, and then tells the browser
// "playback end". vbhost has only that line to learn the reason from.
// A URL with "fails-at-once" in it makes the play fail as well, as the
// real plug-in's does when the player fails before it first reads the
// player's state.
#include "ovb_backend.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

OVB_NotifyEventFunc g_notify = nullptr;
std::thread g_dispatch;
std::string g_url;

void Join()
{
    if (g_dispatch.joinable())
        g_dispatch.join();
}

void ReportFailedOpen(OVB_t* element)
{
    std::string line = "[ERROR] void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
                       "vornstbapi_playbackState, vornstbapi_playbackEvent): player reported 'error media open "
                       "failed' for '"
        + g_url + "'\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    g_notify(element, OVB_Event { OVB_EVENT_PLAYBACK_END, 0 });
}

int NewInstance(OVB_t*, int argc, char** argn, char** argv, int)
{
    for (int index = 0; index < argc; ++index) {
        if (std::strncmp(argn[index], "url", 3) == 0)
            g_url = argv[index];
    }
    return 0;
}

int Destroy(OVB_t*)
{
    Join();
    return 0;
}

int Play(OVB_t* element)
{
    Join();
    g_dispatch = std::thread(ReportFailedOpen, element);
    return g_url.find("fails-at-once") == std::string::npos ? 0 : -1;
}

int Succeed(OVB_t*)
{
    return 0;
}

int Read(OVB_t*, double* seconds)
{
    *seconds = 0.0;
    return 0;
}

int Set(OVB_t*, double)
{
    return 0;
}

int Rect(OVB_t*, OVB_Rect, OVB_Rect, void*)
{
    return 0;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int VideoInitialize(BrowserVideoFuncs* browser, VideoBackendFuncs* table)
{
    g_notify = browser->notify_event;
    table->new_instance = NewInstance;
    table->destroy = Destroy;
    table->play = Play;
    table->pause = Succeed;
    table->get_position = Read;
    table->set_position = Set;
    table->get_duration = Read;
    table->set_display_rect = Rect;
    table->set_volume = Set;
    table->set_playback_rate = Set;
    return 0;
}

__attribute__((visibility("default"))) int VideoShutdown(void)
{
    Join();
    return 0;
}

} // extern "C"
