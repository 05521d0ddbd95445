// SPDX-License-Identifier: MIT
// The browser's part: the backend table that VideoInitialize fills, the
// video elements with their arguments, and notify_event.
//
// Elements are named by the script. A destroyed element's record is kept
// until the browser goes, so an event that the plug-in still sends for it
// is recorded against a valid address and shown as such.
#ifndef TOOLS_VBHOST_BROWSER_H
#define TOOLS_VBHOST_BROWSER_H

#include "EventLog.h"
#include "HostLibraries.h"
#include "ovb_backend.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Browser {
public:
    typedef std::vector<std::pair<std::string, std::string>> Arguments;

    Browser(const HostLibraries& libraries, EventLog& events);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // VideoInitialize; the plug-in's result, 0 for success.
    int Initialize();
    // The name of a table function that the host uses and the plug-in left
    // empty, or null when the table is complete.
    const char* MissingTableFunction() const;
    // Destroys the elements left, then VideoShutdown.
    void Shutdown();

    int NewElement(const std::string& name, const Arguments& arguments);
    int DestroyElement(const std::string& name);
    // Null when no element has the name.
    OVB_t* Element(const std::string& name) const;
    // "a", "a (destroyed)" or the address of an element the browser never made.
    std::string NameOf(const OVB_t* element) const;
    static constexpr const char* DESTROYED = " (destroyed)";

    const VideoBackendFuncs& Table() const
    {
        return m_Table;
    }

private:
    struct Record {
        OVB_t handle;
        std::string name;
        std::vector<std::string> names;
        std::vector<std::string> values;
        std::vector<char*> argn;
        std::vector<char*> argv;
    };

    static int NotifyEvent(OVB_t* element, OVB_Event event);

    const HostLibraries& m_Libraries;
    BrowserVideoFuncs m_Funcs;
    VideoBackendFuncs m_Table;
    bool m_Initialized;
    std::map<std::string, std::unique_ptr<Record>> m_Elements;
    std::vector<std::unique_ptr<Record>> m_Destroyed;

    // notify_event carries no user pointer: the one browser of the process.
    static std::atomic<EventLog*> m_Events;
};

#endif
