// SPDX-License-Identifier: MIT
// The plug-in as a browser's process loads it over the GStreamer player:
// the player library first and globally (GstLibrary), then the built
// libvideobackend.so, initialized with a recording browser.
#ifndef TESTS_GST_PLUGINHOST_H
#define TESTS_GST_PLUGINHOST_H

#include "ovb_backend.h"

#include <chrono>

class PluginHost {
public:
    PluginHost();
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    bool Initialized() const
    {
        return m_Initialized;
    }
    const VideoBackendFuncs& Table() const
    {
        return m_Table;
    }

    // Waits until the element has received the event `count` times in all.
    static bool WaitForEvent(const OVB_t* element, OVB_EventType type, int count = 1,
        std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    static int CountEvents(const OVB_t* element, OVB_EventType type);

private:
    BrowserVideoFuncs m_Browser;
    VideoBackendFuncs m_Table;
    VideoShutdownFunc m_Shutdown = nullptr;
    bool m_Initialized = false;
};

#endif
