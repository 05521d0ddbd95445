// SPDX-License-Identifier: MIT
// A scriptable stand-in for the box's player library.
//
// The fake defines every vornstbapi_* function with C linkage, so a test
// binary that links it (and videobackend_static) runs the plug-in's code
// against it. A test scripts the player through the singleton:
//
//   FakePlayer& player = FakePlayer::Get();
//   player.Reset();
//   player.SetState(VORNSTBAPI_STATE_PLAYING);
//   player.SetResult("vornstbapi_setVolume", 1001);
//   player.SetStateAfter("vornstbapi_play", VORNSTBAPI_STATE_INITIALIZING);
//   ... run the plug-in ...
//   EXPECT_EQ(1, player.CallCount("vornstbapi_setVolume"));
//   EXPECT_EQ("vornstbapi_setVolume(50)", player.CallsTo("vornstbapi_setVolume")[0]);
//
// Behaviour of a library call, in this order:
//   1. It is logged as "name(arguments)": ints in decimal, strings in double
//      quotes, a null string or callback as NULL, a set callback as
//      "callback"; out-pointers are not shown, so "vornstbapi_getVolume()".
//   2. Its result is the next queued result for the function, else the
//      standing result (SetResult), else 0.
//   3. Only when the result is 0 are the out-values written (through each
//      out-pointer that is not null) and the call's effect applied: a
//      setter stores its values as the out-values of its getter
//      (vornstbapi_setVolume(50) makes vornstbapi_getVolume write 50),
//      enable/disable stores 1/0 for the matching is... getter, and
//      vornstbapi_setPlaybackEventCallback captures the callback.
//   4. On success, a state set with SetStateAfter becomes the reported one.
//   5. An optional real delay (SetCallDuration) keeps the call "inside the
//      library" for a while, which widens windows for overlap detection.
//   6. Hooks set with OnCall run, whatever the result, on the caller's
//      thread and without the fake's lock, so they may script the fake,
//      advance virtual time or report an event. The call still counts as
//      in progress while they run.
//
// Names: every member that takes a function's name wants the full library
// name, and throws std::invalid_argument for one that the library does not
// have, so that a misspelt name fails the test instead of scripting nothing.
//
// State reads: vornstbapi_getPlaybackState takes the next state queued with
// QueueStates; once the queue is empty it keeps reporting the last state
// taken (or the one set with SetState). A failed read consumes nothing.
//
// Defaults after Reset: state stopped, every result 0, every out-value 0
// except vornstbapi_getScreenSize, which reports 4 (1920x1080), no callback,
// no hooks, no delay, empty call log.
//
// Threads: every member may be called from any thread. One mutex guards
// the fake's data; it is never held while the plug-in's callback or a hook
// runs. Reports "from the library thread" go to one thread of the fake's
// own, which delivers them one at a time, in the order they were made, to
// the callback registered at the time of delivery.
#ifndef TESTS_HARNESS_FAKEPLAYER_H
#define TESTS_HARNESS_FAKEPLAYER_H

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "vornstbapi.h"

class FakePlayer {
public:
    static FakePlayer& Get();

    // Back to the defaults above. First delivers every report queued for
    // the library thread, then ends that thread (the next report starts it
    // again), so call it at the end of a test too. Not to be called while
    // other threads still report, nor from the library thread.
    void Reset();

    // Reported state.
    void SetState(int state); // also drops queued states
    void QueueStates(std::initializer_list<int> states);
    int State() const;           // what the next successful read reports
    void FailStateReads(int rc); // every state read returns rc; 0 ends it

    // Results. Name is the full library function name.
    void SetResult(const std::string& function, int rc);
    // Results for the next calls, one per call, before the standing one.
    void QueueResults(const std::string& function, std::initializer_list<int> rcs);

    // Out-values of a getter, in the order of its out-parameters.
    void SetOutValue(const std::string& function, std::vector<int> values);
    void SetLength(int seconds);
    void SetPosition(int seconds);
    void SetCanPause(int canPause);
    void SetScreenSize(int code);
    void SetVideoMode(int mode);
    void SetDefaultAudioLanguage(const std::string& language);
    void SetAudioTracks(std::vector<vornstbapi_audioTrack> tracks);
    void SetSubtitleTracks(std::vector<vornstbapi_subtitleTrack> tracks);

    // After a successful call of the function, the player reports state.
    void SetStateAfter(const std::string& function, int state);
    // Runs after every call of the function (several hooks run in order).
    void OnCall(const std::string& function, std::function<void()> hook);
    // Real microseconds that every call spends inside the library.
    void SetCallDuration(unsigned microseconds);
    // A hostile library: the function returns 0 but writes none of its
    // out-values (a state read leaves the state, a getter its ints).
    void LeaveOutValuesUnwritten(const std::string& function);
    // What the caller's out-variables held in those calls, oldest first: a
    // caller that acts on them must have set them before the call.
    std::vector<int> ValuesFoundUnwritten() const;

    // Call log, oldest first.
    std::vector<std::string> Calls() const;
    std::vector<std::string> CallsExceptStateReads() const;
    std::vector<std::string> CallsTo(const std::string& function) const;
    int CallCount(const std::string& function) const;
    bool WasCalled(const std::string& function) const;
    void ClearCalls();

    // Overlap detection: the most library calls that were in progress at
    // the same time since Reset. vornstbapi_setPlaybackEventCallback is left
    // out, being the one call the adapter makes without its lock.
    int MaxConcurrentCalls() const;

    // Events.
    vornstbapi_playbackEventCallback Callback() const;
    // Calls the registered callback on the caller's thread; false if none.
    // The reported state is not changed.
    bool Report(int previous, int next, int event);
    // Queues the report for the fake's library thread and returns at once.
    void ReportFromLibraryThread(int previous, int next, int event);
    // Sets the reported state to next, then reports (old state, next,
    // event) from the library thread, as a real change of state would.
    void MoveTo(int next, int event = VORNSTBAPI_EVENT_NONE);
    // Blocks until every report queued for the library thread is delivered.
    void WaitForLibraryThread();
    // A hostile library: reports from `threads` threads of its own at once,
    // the triples dealt out in turn, and returns once all were made; the
    // result is how many reached a callback.
    int ReportFromThreads(int threads, const std::vector<std::vector<int>>& triples);
    // A hostile library: calls the last callback that was ever registered,
    // on the caller's thread, even after it was unregistered; false if none
    // was ever registered.
    bool ReportToLastCallback(int previous, int next, int event);
    // Reports that reached a callback, and those dropped for lack of one.
    int DeliveredReports() const;
    int DroppedReports() const;

    // Used by the vornstbapi_* definitions only.
    class Call;

private:
    FakePlayer();
    ~FakePlayer();
    FakePlayer(const FakePlayer&) = delete;
    FakePlayer& operator=(const FakePlayer&) = delete;

    struct Data;
    std::unique_ptr<Data> m_Data;
};

#endif
