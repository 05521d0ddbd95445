// SPDX-License-Identifier: MIT
#include "GstLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Loads the player library at run time, looks up its functions by name and keeps the playback
// reports it sends. Record appends each report under a mutex and wakes the waiters; WaitForReport
// consumes the list in order, with m_Taken marking how far it has got. A failure to load the
// library or find a function aborts the process. The text tables here turn states and events into
// readable messages.
const char* const STATES[] = { "?", "stopped", "initializing", "playing", "paused", "seeking", "buffering", "finished",
    "deinitializing" };
const char* const EVENTS[] = { "?", "none", "description", "stalled", "end of media", "format", "internal",
    "read failed", "open failed", "external action", "protocol", "permission" };

// Values outside the table give the entry at 0: with nine state names, 8 is "deinitializing",
// while 9, 0 and -1 are all "?".
template <std::size_t Count>
const char* Name(const char* const (&names)[Count], int value)
{
    return value > 0 && static_cast<std::size_t>(value) < Count ? names[value] : names[0];
}

} // namespace

std::string Describe(const Report& report)
{
    return std::string("(") + Name(STATES, report.previous) + ", " + Name(STATES, report.next) + ", "
        + Name(EVENTS, report.event) + ")";
}

std::string Describe(const std::vector<Report>& reports)
{
    std::string text;
    for (const Report& report : reports)
        text += Describe(report) + " ";
    return text;
}

void PrintTo(const Report& report, std::ostream* out)
{
    *out << Describe(report);
}

GstLibrary& GstLibrary::Instance()
{
    // Never deleted, so a report that arrives from a library thread during exit still finds its
    // mutex and list.
    static GstLibrary* library = new GstLibrary();
    return *library;
}

// RTLD_GLOBAL: a plug-in loaded after it takes its vornstbapi_* from here.
// The build tree's one registry, unless the caller chose another.
GstLibrary::GstLibrary()
{
    setenv("GST_REGISTRY", VORNGST_REGISTRY, 0);
    m_Handle = dlopen(VORNGST_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    if (m_Handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", VORNGST_LIBRARY, dlerror());
        std::abort();
    }
}

void* GstLibrary::Symbol(const char* name)
{
    void* symbol = dlsym(m_Handle, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "%s has no %s\n", VORNGST_LIBRARY, name);
        std::abort();
    }
    return symbol;
}

std::vector<Report> GstLibrary::Reports()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Reports;
}

void GstLibrary::ClearReports()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Reports.clear();
    // Must go back to 0 with the list, or the next search would start beyond its end.
    m_Taken = 0;
}

bool GstLibrary::WaitForReport(const Report& report, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Arrived.wait_for(lock, limit, [&] {
        // Starts after the last match. With reports A, B, A, a wait for B sets m_Taken to 2, and a
        // wait for A then finds the third; reports skipped on the way are not found again.
        auto found = std::find(m_Reports.begin() + m_Taken, m_Reports.end(), report);
        if (found == m_Reports.end())
            return false;
        m_Taken = static_cast<std::size_t>(found - m_Reports.begin()) + 1;
        return true;
    });
}

// Polls the library instead of using the reports, so it works without a registered callback.
bool GstLibrary::WaitForState(vornstbapi_playbackState state, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (State() != state) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

vornstbapi_playbackState GstLibrary::State()
{
    vornstbapi_playbackState state = VORNSTBAPI_STATE_STOPPED;
    Call<int(vornstbapi_playbackState*)>("vornstbapi_getPlaybackState")(&state);
    return state;
}

// The callback has no user argument, so the instance is reached through the singleton.
void GstLibrary::Record(vornstbapi_playbackState previous, vornstbapi_playbackState next,
    vornstbapi_playbackEvent event)
{
    GstLibrary& library = Instance();
    std::lock_guard<std::mutex> lock(library.m_Mutex);
    library.m_Reports.push_back(Report { previous, next, event });
    library.m_Arrived.notify_all();
}
