// SPDX-License-Identifier: MIT
#include "PluginHost.h"

#include "GstLibrary.h"
#include "RecordingBrowser.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Loaded once and kept, as in the browser: its player adapter lives until unload.
void* Plugin()
{
    // The lambda runs on the first call only. Its result is kept even when it is null, so a failed
    // load is reported once and not tried again.
    static void* plugin = [] {
        // Must come before dlopen: RTLD_NOW resolves the plug-in's symbols during the load, and
        // the player library has to be there by then.
        GstLibrary::Instance();
        void* library = dlopen(VIDEOBACKEND_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            std::fprintf(stderr, "cannot load %s: %s\n", VIDEOBACKEND_LIBRARY, dlerror());
        return library;
    }();
    return plugin;
}

} // namespace

PluginHost::PluginHost()
    : m_Browser(RecordingBrowser::Record())
{
    std::memset(&m_Table, 0, sizeof(m_Table));
    void* plugin = Plugin();
    if (plugin == nullptr)
        return;
    auto initialize = reinterpret_cast<VideoInitializeFunc>(dlsym(plugin, "VideoInitialize"));
    m_Shutdown = reinterpret_cast<VideoShutdownFunc>(dlsym(plugin, "VideoShutdown"));
    // The recording is shared by the whole process, so events of an earlier host go before the
    // plug-in can report new ones.
    RecordingBrowser::Clear();
    // The chain stops at the first missing symbol, so m_Initialized implies a non-null m_Shutdown,
    // which the destructor relies on.
    m_Initialized = initialize != nullptr && m_Shutdown != nullptr && initialize(&m_Browser, &m_Table) == 0;
}

PluginHost::~PluginHost()
{
    if (m_Initialized)
        m_Shutdown();
}

int PluginHost::CountEvents(const OVB_t* element, OVB_EventType type)
{
    int count = 0;
    for (const BrowserEvent& event : RecordingBrowser::EventsFor(element))
        count += event.type == type ? 1 : 0;
    return count;
}

bool PluginHost::WaitForEvent(const OVB_t* element, OVB_EventType type, int count, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The count is checked before the deadline, so events already in succeed even with a limit of
    // zero.
    while (CountEvents(element, type) < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
