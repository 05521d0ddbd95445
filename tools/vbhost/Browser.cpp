// SPDX-License-Identifier: MIT
#include "Browser.h"

#include <cstdio>
#include <cstring>

// Plays the browser's side towards a video plug-in: it passes in a callback table, receives the
// plug-in's function table and drives elements through it. Initialize has to succeed before that
// table is used. Each element is a heap record whose handle address identifies it to the plug-in;
// destroying one moves the record to a second list, which NameOf searches too. Events come in
// through a static callback that finds the log by this shared pointer, set in the constructor and
// cleared after shutdown.
std::atomic<EventLog*> Browser::m_Events(nullptr);

Browser::Browser(const HostLibraries& libraries, EventLog& events)
    : m_Libraries(libraries)
    , m_Funcs { static_cast<int>(sizeof(BrowserVideoFuncs)), OVB_INTERFACE_VERSION, &Browser::NotifyEvent }
    , m_Initialized(false)
{
    // Entries that the plug-in leaves untouched must read as null, because MissingTableFunction
    // tests for that.
    std::memset(&m_Table, 0, sizeof(m_Table));
    m_Events = &events;
}

Browser::~Browser()
{
    // Shutdown runs before the pointer is cleared, so events sent while elements are being
    // destroyed still reach the log.
    Shutdown();
    m_Events = nullptr;
}

int Browser::Initialize()
{
    int result = m_Libraries.Initialize()(&m_Funcs, &m_Table);
    m_Initialized = result == 0;
    return result;
}

const char* Browser::MissingTableFunction() const
{
    const struct {
        bool present;
        const char* name;
    } used[] = {
        { m_Table.new_instance != nullptr, "new_instance" },
        { m_Table.destroy != nullptr, "destroy" },
        { m_Table.play != nullptr, "play" },
        { m_Table.pause != nullptr, "pause" },
        { m_Table.get_position != nullptr, "get_position" },
        { m_Table.set_position != nullptr, "set_position" },
        { m_Table.get_duration != nullptr, "get_duration" },
        { m_Table.set_display_rect != nullptr, "set_display_rect" },
        { m_Table.set_volume != nullptr, "set_volume" },
        { m_Table.set_playback_rate != nullptr, "set_playback_rate" },
    };
    for (const auto& function : used) {
        if (!function.present)
            return function.name;
    }
    return nullptr;
}

void Browser::Shutdown()
{
    if (!m_Initialized)
        return;
    // DestroyElement erases the entry, so begin() is a different element each round.
    while (!m_Elements.empty())
        DestroyElement(m_Elements.begin()->first);
    m_Libraries.Shutdown()();
    m_Initialized = false;
}

int Browser::NewElement(const std::string& name, const Arguments& arguments)
{
    std::unique_ptr<Record> record(new Record());
    record->handle.plugin_instance = nullptr;
    record->name = name;
    for (const auto& argument : arguments) {
        record->names.push_back(argument.first);
        record->values.push_back(argument.second);
    }
    // Pointers are taken only when both lists are complete: a growing vector moves its strings,
    // and a short string's characters can move with it.
    for (size_t index = 0; index < arguments.size(); ++index) {
        record->argn.push_back(&record->names[index][0]);
        record->argv.push_back(&record->values[index][0]);
    }
    Record& stored = *record;
    m_Elements[name] = std::move(record);
    return m_Table.new_instance(&stored.handle, static_cast<int>(arguments.size()), stored.argn.data(),
        stored.argv.data(), 0);
}

int Browser::DestroyElement(const std::string& name)
{
    auto found = m_Elements.find(name);
    if (found == m_Elements.end())
        return -1;
    int result = m_Table.destroy(&found->second->handle);
    m_Destroyed.push_back(std::move(found->second));
    // Shutdown passes the map's own key as the name, so the name must not be read after this
    // erase.
    m_Elements.erase(found);
    return result;
}

OVB_t* Browser::Element(const std::string& name) const
{
    auto found = m_Elements.find(name);
    return found == m_Elements.end() ? nullptr : &found->second->handle;
}

std::string Browser::NameOf(const OVB_t* element) const
{
    for (const auto& entry : m_Elements) {
        if (&entry.second->handle == element)
            return entry.first;
    }
    for (const auto& record : m_Destroyed) {
        if (&record->handle == element)
            return record->name + DESTROYED;
    }
    char text[48];
    std::snprintf(text, sizeof(text), "unknown element %p", static_cast<const void*>(element));
    return text;
}

int Browser::NotifyEvent(OVB_t* element, OVB_Event event)
{
    // Loaded once, so the null test and the call see the same pointer.
    EventLog* events = m_Events;
    if (events != nullptr)
        events->Add(element, event.type);
    return 0;
}
