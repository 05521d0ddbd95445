// SPDX-License-Identifier: MIT
// The built simulator library as a host loads it: reports come from a
// thread of the library's own, in order, and stop when the callback is
// cleared. The simulated time runs a thousand times faster than real time,
// so each playback takes milliseconds.
#include "vornsim.h"
#include "vornstbapi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Loads the simulator with dlopen, drives it through function pointers fetched with dlsym, and
// checks what comes back by callback, by observer and by status query. Record and Observe are
// handed to the library and fill g_Seen and g_Observed under g_Mutex, while g_Changed wakes a test
// that waits. The usual order is to install the hooks, call play, wait for a STOPPED report, clear
// the hooks and then compare. SetUp empties both lists, because they are globals that outlive a
// test.
struct Seen {
    vornstbapi_playbackState previous;
    vornstbapi_playbackState next;
    vornstbapi_playbackEvent event;
    std::thread::id thread;
};

std::mutex g_Mutex;
std::condition_variable g_Changed;
std::vector<Seen> g_Seen;

// This callback type carries no user pointer, so the reports can go only to globals. The thread id
// has to be taken here, in the call itself, to be that of the reporting thread.
void Record(vornstbapi_playbackState previous, vornstbapi_playbackState next, vornstbapi_playbackEvent event)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Seen.push_back(Seen { previous, next, event, std::this_thread::get_id() });
    g_Changed.notify_all();
}

std::vector<VornSimReport> g_Observed;

// The user pointer must be the address of an int that lives until the observer is cleared; the
// count in it is later compared with the length of g_Observed.
void Observe(const VornSimReport* report, void* user)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Observed.push_back(*report);
    *static_cast<int*>(user) += 1;
}

class SimLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test.
        // RTLD_LOCAL keeps the library's symbols out of the global scope, so the tests reach them
        // through dlsym on this handle.
        m_Library = dlopen(VORNSIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, m_Library) << dlerror();
        m_SetCallback = Find<int (*)(vornstbapi_playbackEventCallback)>("vornstbapi_setPlaybackEventCallback");
        m_Play = Find<int (*)(const char*)>("vornstbapi_play");
        m_Status = Find<vornsim_status_func>("vornsim_status");
        m_SetObserver = Find<vornsim_set_observer_func>("vornsim_set_observer");
        // At this factor the two seconds of "duration=2" pass in about 2 ms of real time.
        Find<vornsim_set_speedup_func>("vornsim_set_speedup")(1000.0);
        std::lock_guard<std::mutex> lock(g_Mutex);
        g_Seen.clear();
        g_Observed.clear();
    }

    // The cast is unchecked, so Function must match the exported signature exactly. A missing
    // symbol is reported by name but still returned as null; ASSERT_NE cannot be used, since it
    // needs a function that returns void.
    template <typename Function>
    Function Find(const char* name)
    {
        void* symbol = dlsym(m_Library, name);
        EXPECT_NE(nullptr, symbol) << name;
        return reinterpret_cast<Function>(symbol);
    }

    // The ten seconds are real time and only bound a failing run, which then returns false. The
    // test for an empty list must come first, because back() on an empty vector is undefined. A
    // STOPPED left over from an earlier playback would satisfy the wait at once.
    bool WaitForStopped()
    {
        std::unique_lock<std::mutex> lock(g_Mutex);
        return g_Changed.wait_for(lock, std::chrono::seconds(10),
            [] { return !g_Seen.empty() && g_Seen.back().next == VORNSTBAPI_STATE_STOPPED; });
    }

    VornSimStatus Status()
    {
        VornSimStatus status;
        EXPECT_EQ(0, m_Status(&status));
        return status;
    }

    void* m_Library = nullptr;
    int (*m_SetCallback)(vornstbapi_playbackEventCallback) = nullptr;
    int (*m_Play)(const char*) = nullptr;
    vornsim_status_func m_Status = nullptr;
    vornsim_set_observer_func m_SetObserver = nullptr;
};

TEST_F(SimLibraryTest, ReportsAPlaybackFromItsOwnThread)
{
    // The callback goes in before play, or the INITIALIZING report at the head of the expected
    // path could be missed.
    ASSERT_EQ(0, m_SetCallback(Record));
    ASSERT_EQ(0, m_Play("sim://short?duration=2"));
    ASSERT_TRUE(WaitForStopped());
    m_SetCallback(nullptr);
    std::vector<vornstbapi_playbackState> path;
    for (const Seen& seen : g_Seen) {
        path.push_back(seen.next);
        EXPECT_NE(std::this_thread::get_id(), seen.thread);
    }
    // PLAYING stands twice because each report adds an entry, even one that names the same state
    // as the report before it.
    EXPECT_EQ((std::vector<vornstbapi_playbackState> { VORNSTBAPI_STATE_INITIALIZING, VORNSTBAPI_STATE_BUFFERING,
                  VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_FINISHED,
                  VORNSTBAPI_STATE_DEINITIALIZING, VORNSTBAPI_STATE_STOPPED }),
        path);
    EXPECT_EQ(VORNSTBAPI_EVENT_END_OF_MEDIA, Status().endEvent);
    EXPECT_STREQ("sim://short?duration=2", Status().url);
}

TEST_F(SimLibraryTest, ClearedCallbackHearsNothingMore)
{
    ASSERT_EQ(0, m_SetCallback(nullptr));
    // The counter is compared with its own earlier value, so the check does not depend on what it
    // held when the test began.
    unsigned long before = Status().reports;
    ASSERT_EQ(0, m_Play("sim://short?duration=1"));
    // With no callback nothing signals g_Changed, so the test polls the status instead, again for
    // at most ten seconds.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Status().state != VORNSTBAPI_STATE_STOPPED && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(VORNSTBAPI_STATE_STOPPED, Status().state);
    EXPECT_EQ(before, Status().reports);
    std::lock_guard<std::mutex> lock(g_Mutex);
    EXPECT_TRUE(g_Seen.empty());
}

// A host resolves every function of the player library from it.
TEST_F(SimLibraryTest, ExportsEveryFunctionOfThePlayerLibrary)
{
    // Each entry of the .def file expands to one string literal: the name play gives
    // "vornstbapi_play", and the parameters and arguments are dropped. A function added there is
    // checked here without a change to this test.
    const char* const functions[] = {
#define VORNSTBAPI_FUNCTION(name, parameters, arguments) "vornstbapi_" #name,
#include "vornstbapi_functions.def"
    };
    for (const char* function : functions) {
        EXPECT_NE(nullptr, dlsym(m_Library, function)) << function;
    }
}

// The host's observer sees the same reports as the plug-in's callback, each
// with the simulated time and position of the change.
TEST_F(SimLibraryTest, ObserverSeesEveryReportWithItsTime)
{
    int calls = 0;
    ASSERT_EQ(0, m_SetObserver(Observe, &calls));
    ASSERT_EQ(0, m_SetCallback(Record));
    ASSERT_EQ(0, m_Play("sim://short?duration=2"));
    ASSERT_TRUE(WaitForStopped());
    m_SetCallback(nullptr);
    ASSERT_EQ(0, m_SetObserver(nullptr, nullptr));
    std::lock_guard<std::mutex> lock(g_Mutex);
    ASSERT_EQ(g_Seen.size(), g_Observed.size());
    EXPECT_EQ(static_cast<int>(g_Observed.size()), calls);
    for (size_t index = 0; index < g_Seen.size(); ++index) {
        EXPECT_EQ(g_Seen[index].next, g_Observed[index].next);
        EXPECT_EQ(g_Seen[index].event, g_Observed[index].event);
        if (index > 0) {
            EXPECT_LE(g_Observed[index - 1].clockSeconds, g_Observed[index].clockSeconds);
        }
    }
    // A playback ends with FINISHED, DEINITIALIZING, STOPPED, so the third report from the end is
    // FINISHED. Its position must equal the whole duration in the URL, 2 seconds.
    EXPECT_EQ(VORNSTBAPI_STATE_FINISHED, g_Observed[g_Observed.size() - 3].next);
    EXPECT_DOUBLE_EQ(2.0, g_Observed[g_Observed.size() - 3].positionSeconds);
}

void ObserveCall(const char* call, int result, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(std::string(call) + " = " + std::to_string(result));
}

// Every call but the frequent reads, with what it returned and wrote,
// whatever VORNSIM_TRACE says; none once the observer is cleared. The
// volume is refused while stopped (1000, the library's own code).
TEST_F(SimLibraryTest, CallObserverSeesEveryCallButTheFrequentReads)
{
    auto setCallObserver = Find<vornsim_set_call_observer_func>("vornsim_set_call_observer");
    auto setVolume = Find<int (*)(int)>("vornstbapi_setVolume");
    auto getState = Find<int (*)(vornstbapi_playbackState*)>("vornstbapi_getPlaybackState");
    auto getScreenSize = Find<int (*)(int*)>("vornstbapi_getScreenSize");
    std::vector<std::string> calls;
    ASSERT_EQ(0, setCallObserver(ObserveCall, &calls));
    vornstbapi_playbackState state;
    int size = 0;
    getState(&state);
    setVolume(80);
    getScreenSize(&size);
    ASSERT_EQ(0, setCallObserver(nullptr, nullptr));
    setVolume(50);
    // The value behind "&" is what the call wrote through its pointer, so the expected text is
    // built from size instead of a fixed number. getState is missing as a frequent read, and
    // setVolume(50) because it came after the observer was cleared.
    EXPECT_EQ((std::vector<std::string> { "setVolume(80) = 1000", "getScreenSize(&" + std::to_string(size) + ") = 0" }),
        calls);
}

TEST_F(SimLibraryTest, StatusSaysWhyAUrlWasRefused)
{
    ASSERT_EQ(0, m_SetCallback(Record));
    // play returns 0 even for a URL it refuses; the failure shows only in the end event and the
    // refusal text of the status.
    ASSERT_EQ(0, m_Play("sim://clip?speedup=inf"));
    ASSERT_TRUE(WaitForStopped());
    m_SetCallback(nullptr);
    EXPECT_EQ(VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED, Status().endEvent);
    EXPECT_STREQ("key 'speedup', value 'inf': expected a factor from 0.01 to 100000", Status().refusal);
    {
        // Without this clearing, the STOPPED of the refused playback would end the second wait
        // immediately. The inner scope frees the mutex before WaitForStopped locks it again on
        // this same thread.
        std::lock_guard<std::mutex> lock(g_Mutex);
        g_Seen.clear();
    }
    ASSERT_EQ(0, m_SetCallback(Record));
    ASSERT_EQ(0, m_Play("sim://short?duration=1"));
    // An accepted play empties the earlier refusal straight away, before the playback has ended.
    EXPECT_STREQ("", Status().refusal);
    ASSERT_TRUE(WaitForStopped());
}

} // namespace
