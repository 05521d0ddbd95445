// SPDX-License-Identifier: MIT
/*
 * A browser's build in miniature: compiled against the installed platform
 * headers, it loads the installed simulator and plug-in from the plug-in
 * folder that pkg-config or the CMake package names, initializes the
 * plug-in as the browser does and asks it whether it plays MP4. Exit
 * status 0 when it says yes.
 */
#include <dlfcn.h>
#include <stdio.h>

#include "ovb_backend.h"
#include "vornstbapi.h"

static int IgnoreEvent(OVB_t* element, OVB_Event event)
{
    (void)element;
    (void)event;
    return 0;
}

static int Fail(const char* message)
{
    fprintf(stderr, "consumer: %s\n", message);
    return 1;
}

int main(void)
{
    if (dlopen(VB_PLUGINDIR "/libvornsim.so", RTLD_NOW | RTLD_GLOBAL) == NULL) {
        return Fail(dlerror());
    }
    void* plugin = dlopen(VB_PLUGINDIR "/libvideobackend.so", RTLD_NOW | RTLD_LOCAL);
    if (plugin == NULL) {
        return Fail(dlerror());
    }
    VideoInitializeFunc initialize = (VideoInitializeFunc)dlsym(plugin, "VideoInitialize");
    VideoCanPlayTypeFunc canPlayType = (VideoCanPlayTypeFunc)dlsym(plugin, "VideoCanPlayType");
    VideoShutdownFunc shutdown = (VideoShutdownFunc)dlsym(plugin, "VideoShutdown");
    if (initialize == NULL || canPlayType == NULL || shutdown == NULL) {
        return Fail("the plug-in lacks an entry point");
    }
    BrowserVideoFuncs browser = { sizeof(BrowserVideoFuncs), OVB_INTERFACE_VERSION, IgnoreEvent };
    VideoBackendFuncs backend = { 0 };
    if (initialize(&browser, &backend) != 0) {
        return Fail("VideoInitialize failed");
    }
    const int answer = canPlayType("video/mp4", 0, NULL);
    shutdown();
    if (answer != 0) {
        return Fail("the plug-in does not play video/mp4");
    }
    printf("consumer: %s/libvideobackend.so plays video/mp4\n", VB_PLUGINDIR);
    return 0;
}
