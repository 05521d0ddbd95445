// SPDX-License-Identifier: MIT
// What the adapter's suites share: a fresh fake player and virtual time for
// every test, recording client callbacks, and a gate to hold a thread.
//
// The adapter is a process-wide singleton that is never destroyed, so each
// test leaves it as it found it: no client callback and no dispatch thread.
#ifndef TESTS_STB_ADAPTERTEST_H
#define TESTS_STB_ADAPTERTEST_H

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "FakePlayer.h"
#include "VirtualTime.h"
#include "stb/VornStbApi.h"

extern const char* const STATE_READ;

// The player states, short.
const int STOPPED = VORNSTBAPI_STATE_STOPPED;
const int INITIALIZING = VORNSTBAPI_STATE_INITIALIZING;
const int PLAYING = VORNSTBAPI_STATE_PLAYING;
const int PAUSED = VORNSTBAPI_STATE_PAUSED;
const int SEEKING = VORNSTBAPI_STATE_SEEKING;
const int BUFFERING = VORNSTBAPI_STATE_BUFFERING;
const int FINISHED = VORNSTBAPI_STATE_FINISHED;
const int DEINITIALIZING = VORNSTBAPI_STATE_DEINITIALIZING;

// "vornstbapi_setVolume" for "vornstbapi_setVolume(41)".
std::string FunctionOf(const std::string& call);

// Closed until opened, then open for good. Wait gives up after ten real
// seconds, so that a fault makes the test fail rather than hang.
class Gate {
public:
    void Open();
    bool Wait();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Opened;
    bool m_Open = false;
};

struct Triple {
    int previous;
    int next;
    int event;

    bool operator==(const Triple& other) const;
};
std::ostream& operator<<(std::ostream& out, const Triple& triple);

// The n-th of 128 distinct triples whose values stay inside the library's
// enumerations.
Triple NthTriple(int n);
std::vector<Triple> FirstTriples(int count);

// Client callbacks for the adapter. Each records what reaches it, then runs
// the reaction set for the test, on the dispatch thread.
namespace Clients {

void First(vornstbapi_playbackState previous, vornstbapi_playbackState next, vornstbapi_playbackEvent event);
void Second(vornstbapi_playbackState previous, vornstbapi_playbackState next, vornstbapi_playbackEvent event);

// Set before registering and cleared after unregistering, so the dispatch
// thread never sees it change.
void SetReaction(std::function<void(const Triple&)> reaction);
std::vector<Triple> DeliveredTo(int client);
bool WaitForDeliveries(size_t count);
void Clear();

} // namespace Clients

class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static VornStbApi& Adapter();
    // Successive state reads report these states; the last one stays.
    void ScriptStates(std::vector<int> states);
    int StateReads() const;

    FakePlayer& m_Player = FakePlayer::Get();
    VirtualTime m_Time;
};

#endif
