// SPDX-License-Identifier: MIT
#include "FakePlayer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

const char* const STATE_READ = "vornstbapi_getPlaybackState";
const char* const REGISTRATION = "vornstbapi_setPlaybackEventCallback";
// What vornstbapi_getScreenSize reports until a test or a setter changes it; the other getters of
// plain numbers start at 0.
const int DEFAULT_SCREEN_SIZE = 4;

struct PendingReport {
    int previous;
    int next;
    int event;
};

// Runs the callback on the calling thread. Callers must not hold the fake's mutex, because the
// callback may call back into the library and the mutex is not recursive. The result tells whether
// there was a callback to call.
bool Deliver(vornstbapi_playbackEventCallback target, const PendingReport& report)
{
    if (target == nullptr) {
        return false;
    }
    target(static_cast<vornstbapi_playbackState>(report.previous), static_cast<vornstbapi_playbackState>(report.next),
        static_cast<vornstbapi_playbackEvent>(report.event));
    return true;
}

// Cuts a recorded call at its first parenthesis, so "vornstbapi_setVolume(30)" gives
// "vornstbapi_setVolume".
std::string FunctionOf(const std::string& call)
{
    return call.substr(0, call.find('('));
}

// A misspelt name would script or count nothing, and a test that relies
// on it could pass for the wrong reason.
const std::string& LibraryFunction(const std::string& function)
{
    // The .def file is expanded with a macro that turns each entry into its quoted name and a
    // comma, so the set follows the library's function list without a second copy to maintain.
    static const std::set<std::string> functions = {
#define VORNSTBAPI_FUNCTION(name, parameters, arguments) "vornstbapi_" #name,
#include "vornstbapi_functions.def"
    };
    if (functions.count(function) == 0) {
        throw std::invalid_argument("FakePlayer: the player library has no function '" + function + "'");
    }
    // Handing the name back lets callers check it inside an index expression: the exception comes
    // before the map gains an entry.
    return function;
}

} // namespace

// The whole state of the fake, shared by test threads, plug-in threads and the library thread
// under one mutex. The helpers here, except DeliverReports, leave locking to their caller. Nothing
// that runs foreign code, such as a callback or a hook, may be called while the mutex is held.
struct FakePlayer::Data {
    mutable std::mutex mutex;

    int state = VORNSTBAPI_STATE_STOPPED;
    // States for coming reads, one per successful read. The last one taken stays in force as the
    // state.
    std::deque<int> queuedStates;
    std::map<std::string, int> results;
    // One-off results, used up before the standing ones in results.
    std::map<std::string, std::deque<int>> queuedResults;
    // Keyed by getter name, in the order of the getter's parameters. Setters write here and
    // getters read here, which is how a value set by the plug-in comes back to it.
    std::map<std::string, std::vector<int>> outValues;
    std::string language;
    std::vector<vornstbapi_audioTrack> audioTracks;
    std::vector<vornstbapi_subtitleTrack> subtitleTracks;
    std::map<std::string, int> stateAfter;
    std::map<std::string, std::vector<std::function<void()>>> hooks;
    unsigned callDuration = 0;
    std::set<std::string> unwritten;
    std::vector<int> foundUnwritten;
    std::vector<std::string> calls;
    // Calls between entry and return at this moment, registrations left out; maxCallsInside is the
    // highest number seen since the last reset.
    int callsInside = 0;
    int maxCallsInside = 0;
    vornstbapi_playbackEventCallback callback = nullptr;
    // Keeps the last non-null callback after the plug-in has unregistered, for reports that arrive
    // too late.
    vornstbapi_playbackEventCallback lastCallback = nullptr;

    // The library thread's side; guarded by the same mutex.
    std::thread libraryThread;
    std::condition_variable reportQueued;
    std::condition_variable reportsDone;
    std::deque<PendingReport> reports;
    // True from the moment a report leaves the queue until its callback has returned. Without it,
    // an empty queue would look like finished work while the callback was still running.
    bool delivering = false;
    bool stopping = false;
    int delivered = 0;
    int dropped = 0;

    void ResetScript()
    {
        state = VORNSTBAPI_STATE_STOPPED;
        queuedStates.clear();
        results.clear();
        queuedResults.clear();
        outValues.clear();
        outValues["vornstbapi_getScreenSize"] = { DEFAULT_SCREEN_SIZE };
        language.clear();
        audioTracks.clear();
        subtitleTracks.clear();
        stateAfter.clear();
        hooks.clear();
        callDuration = 0;
        unwritten.clear();
        foundUnwritten.clear();
        calls.clear();
        // Calls may still be in progress during a reset, and each will lower callsInside when it
        // finishes. The counter is therefore kept, and the maximum restarts from it: with one call
        // inside, it restarts at 1, not 0.
        maxCallsInside = callsInside;
        callback = nullptr;
        lastCallback = nullptr;
        delivered = 0;
        dropped = 0;
    }

    // What the caller's variables held when the library left them alone.
    void RecordUnwritten(std::initializer_list<int*> outs)
    {
        for (int* out : outs) {
            if (out != nullptr) {
                foundUnwritten.push_back(*out);
            }
        }
    }

    void SetStateLocked(int newState)
    {
        state = newState;
        // A state set outright overrides queued ones; otherwise the next read would bring back an
        // older script.
        queuedStates.clear();
    }

    // Queued results go first, then the standing result, then 0 for success. With { 0, 1001 }
    // queued and 2 standing, four calls return 0, 1001, 2 and 2.
    int NextResultLocked(const std::string& function)
    {
        auto queued = queuedResults.find(function);
        if (queued != queuedResults.end() && !queued->second.empty()) {
            const int rc = queued->second.front();
            queued->second.pop_front();
            return rc;
        }
        auto standing = results.find(function);
        return standing != results.end() ? standing->second : 0;
    }

    // The library thread runs from the first report to the next Reset.
    void DeliverReports()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Being asked to stop does not discard work: the thread returns only once the queue is
            // empty, so reports queued before the stop are still delivered.
            reportQueued.wait(lock, [this] { return !reports.empty() || stopping; });
            if (reports.empty()) {
                return;
            }
            const PendingReport report = reports.front();
            reports.pop_front();
            delivering = true;
            // The target is read when the report is taken from the queue, not when it was queued.
            // A callback unregistered after this point can still receive this one report.
            const vornstbapi_playbackEventCallback target = callback;
            // Released for the delivery, so that the callback can call library functions, each of
            // which locks the same mutex.
            lock.unlock();
            const bool reached = Deliver(target, report);
            lock.lock();
            if (reached) {
                ++delivered;
            } else {
                ++dropped;
            }
            delivering = false;
            reportsDone.notify_all();
        }
    }

    // Waits until the queue is empty and the last callback has returned. It must not run inside a
    // callback on the library thread: delivering stays true until that callback returns, so the
    // wait would never end.
    void WaitForReportsLocked(std::unique_lock<std::mutex>& lock)
    {
        reportsDone.wait(lock, [this] { return reports.empty() && !delivering; });
    }
};

FakePlayer& FakePlayer::Get()
{
    // Never destroyed: plug-in threads may still call in during exit.
    static FakePlayer* const instance = new FakePlayer;
    return *instance;
}

FakePlayer::FakePlayer()
    : m_Data(new Data)
{
    m_Data->ResetScript();
}

FakePlayer::~FakePlayer() = default;

// Ends the library thread too, so that no thread of the fake outlives a
// test that resets at its end.
void FakePlayer::Reset()
{
    std::unique_lock<std::mutex> lock(m_Data->mutex);
    m_Data->WaitForReportsLocked(lock);
    // Moving the thread out leaves the member not joinable, which is what makes the next report
    // start a new thread.
    std::thread libraryThread = std::move(m_Data->libraryThread);
    m_Data->stopping = true;
    m_Data->reportQueued.notify_all();
    // The library thread needs the mutex to wake up and leave its loop, so joining it with the
    // lock held would deadlock.
    lock.unlock();
    if (libraryThread.joinable()) {
        libraryThread.join();
    }
    lock.lock();
    // Cleared only after the join. Left set, it would make the next library thread end as soon as
    // its queue ran empty, and later reports would stay undelivered.
    m_Data->stopping = false;
    m_Data->ResetScript();
}

void FakePlayer::SetState(int state)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    m_Data->SetStateLocked(state);
}

void FakePlayer::QueueStates(std::initializer_list<int> states)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    // Replaces states queued earlier, unlike QueueResults, which appends. After { 1, 2 },
    // successful reads give 1, 2 and then 2 again.
    m_Data->queuedStates.assign(states.begin(), states.end());
}

int FakePlayer::State() const
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    // Looks at the state the next read would give without using it up.
    return m_Data->queuedStates.empty() ? m_Data->state : m_Data->queuedStates.front();
}

void FakePlayer::FailStateReads(int rc)
{
    SetResult(STATE_READ, rc);
}

void FakePlayer::SetResult(const std::string& function, int rc)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    // Stands for each later call until replaced or reset; a result of 0 makes the function succeed
    // again.
    m_Data->results[LibraryFunction(function)] = rc;
}

void FakePlayer::QueueResults(const std::string& function, std::initializer_list<int> rcs)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    std::deque<int>& queue = m_Data->queuedResults[LibraryFunction(function)];
    queue.insert(queue.end(), rcs.begin(), rcs.end());
}

void FakePlayer::SetOutValue(const std::string& function, std::vector<int> values)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    // Values beyond the end of the list read as 0: { 1280 } for vornstbapi_getVideoSize gives a
    // width of 1280 and a height of 0.
    m_Data->outValues[LibraryFunction(function)] = std::move(values);
}

void FakePlayer::SetLength(int seconds)
{
    SetOutValue("vornstbapi_getLengthInSeconds", { seconds });
}

void FakePlayer::SetPosition(int seconds)
{
    SetOutValue("vornstbapi_getPositionInSeconds", { seconds });
}

void FakePlayer::SetCanPause(int canPause)
{
    SetOutValue("vornstbapi_canPause", { canPause });
}

void FakePlayer::SetScreenSize(int code)
{
    SetOutValue("vornstbapi_getScreenSize", { code });
}

void FakePlayer::SetVideoMode(int mode)
{
    SetOutValue("vornstbapi_getVideoMode", { mode });
}

void FakePlayer::SetDefaultAudioLanguage(const std::string& language)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    m_Data->language = language;
}

void FakePlayer::SetAudioTracks(std::vector<vornstbapi_audioTrack> tracks)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    m_Data->audioTracks = std::move(tracks);
}

void FakePlayer::SetSubtitleTracks(std::vector<vornstbapi_subtitleTrack> tracks)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    m_Data->subtitleTracks = std::move(tracks);
}

void FakePlayer::SetStateAfter(const std::string& function, int state)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    // Applies to successful calls only. Without such an entry, play, pause, resume and stop leave
    // the playback state as it was.
    m_Data->stateAfter[LibraryFunction(function)] = state;
}

void FakePlayer::OnCall(const std::string& function, std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    // Hooks add up and run in the order they were added, on the thread that made the call.
    m_Data->hooks[LibraryFunction(function)].push_back(std::move(hook));
}

void FakePlayer::SetCallDuration(unsigned microseconds)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    m_Data->callDuration = microseconds;
}

void FakePlayer::LeaveOutValuesUnwritten(const std::string& function)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    m_Data->unwritten.insert(function);
}

std::vector<std::string> FakePlayer::Calls() const
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    return m_Data->calls;
}

std::vector<std::string> FakePlayer::CallsExceptStateReads() const
{
    std::vector<std::string> calls = Calls();
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                    [](const std::string& call) { return FunctionOf(call) == STATE_READ; }),
        calls.end());
    return calls;
}

std::vector<std::string> FakePlayer::CallsTo(const std::string& function) const
{
    // Called for its exception alone: a misspelt name must not come back as an empty list.
    LibraryFunction(function);
    std::vector<std::string> calls = Calls();
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                    [&function](const std::string& call) { return FunctionOf(call) != function; }),
        calls.end());
    return calls;
}

int FakePlayer::CallCount(const std::string& function) const
{
    return static_cast<int>(CallsTo(function).size());
}

bool FakePlayer::WasCalled(const std::string& function) const
{
    return CallCount(function) > 0;
}

void FakePlayer::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    m_Data->calls.clear();
}

int FakePlayer::MaxConcurrentCalls() const
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    return m_Data->maxCallsInside;
}

vornstbapi_playbackEventCallback FakePlayer::Callback() const
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    return m_Data->callback;
}

bool FakePlayer::Report(int previous, int next, int event)
{
    // Delivers on the caller's thread, past the queue, and leaves the delivered and dropped counts
    // alone. Callback() has released the mutex by the time the plug-in is entered.
    return Deliver(Callback(), PendingReport { previous, next, event });
}

void FakePlayer::ReportFromLibraryThread(int previous, int next, int event)
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    // The thread is started on demand, with the mutex held. It blocks on its first lock until this
    // method returns, by which time the report is in the queue.
    if (!m_Data->libraryThread.joinable()) {
        m_Data->libraryThread = std::thread(&Data::DeliverReports, m_Data.get());
    }
    m_Data->reports.push_back(PendingReport { previous, next, event });
    m_Data->reportQueued.notify_one();
}

void FakePlayer::MoveTo(int next, int event)
{
    const int previous = State();
    // The state changes before the report is queued, so a callback that reads the state finds the
    // new one. SetState also drops queued states; previous was taken from their front if there
    // were any.
    SetState(next);
    ReportFromLibraryThread(previous, next, event);
}

void FakePlayer::WaitForLibraryThread()
{
    std::unique_lock<std::mutex> lock(m_Data->mutex);
    m_Data->WaitForReportsLocked(lock);
}

// Spreads the reports over several threads that call the plug-in at the same time, and returns how
// many found a callback. Each triple needs at least three values, since at() would throw inside a
// thread and end the process.
int FakePlayer::ReportFromThreads(int threads, const std::vector<std::vector<int>>& triples)
{
    std::atomic<int> reached(0);
    std::vector<std::thread> reporters;
    for (int thread = 0; thread < threads; ++thread) {
        reporters.emplace_back([this, thread, threads, &triples, &reached] {
            // Each thread starts at its own number and steps by the thread count, so no report is
            // made twice. With 3 threads and 8 triples, the first takes 0, 3 and 6, the second 1,
            // 4 and 7, the third 2 and 5.
            for (size_t index = static_cast<size_t>(thread); index < triples.size(); index += threads) {
                const std::vector<int>& triple = triples[index];
                reached += Report(triple.at(0), triple.at(1), triple.at(2)) ? 1 : 0;
            }
        });
    }
    // The threads hold references to reached and triples, so all must have ended before this
    // method returns.
    for (std::thread& reporter : reporters) {
        reporter.join();
    }
    return reached;
}

std::vector<int> FakePlayer::ValuesFoundUnwritten() const
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    return m_Data->foundUnwritten;
}

bool FakePlayer::ReportToLastCallback(int previous, int next, int event)
{
    vornstbapi_playbackEventCallback target = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Data->mutex);
        // Copied under the lock and called outside it. It is null only if no registration has
        // succeeded since the last reset.
        target = m_Data->lastCallback;
    }
    return Deliver(target, PendingReport { previous, next, event });
}

int FakePlayer::DeliveredReports() const
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    return m_Data->delivered;
}

int FakePlayer::DroppedReports() const
{
    std::lock_guard<std::mutex> lock(m_Data->mutex);
    return m_Data->dropped;
}

// One library call from entry to return; see the header for the steps.
class FakePlayer::Call {
public:
    // The result is settled on entry, before values are written or hooks run, so a hook that
    // scripts a new result affects later calls, not this one. Each Call needs exactly one
    // Finish(), or callsInside stays too high.
    Call(const char* function, const std::string& arguments)
        : m_Function(function)
        , m_Data(*FakePlayer::Get().m_Data)
        , m_Counted(m_Function != REGISTRATION)
    {
        std::lock_guard<std::mutex> lock(m_Data.mutex);
        m_Data.calls.push_back(m_Function + "(" + arguments + ")");
        m_Rc = m_Data.NextResultLocked(m_Function);
        if (m_Counted) {
            m_Data.maxCallsInside = std::max(m_Data.maxCallsInside, ++m_Data.callsInside);
        }
    }

    void WriteOuts(std::initializer_list<int*> outs)
    {
        std::lock_guard<std::mutex> lock(m_Data.mutex);
        // A failed call leaves the caller's variables untouched, so a plug-in that ignores the
        // result works with whatever they held before.
        if (m_Rc != 0) {
            return;
        }
        // The call still reports success here, but writes nothing; the record shows what the
        // caller had put in its variables beforehand.
        if (m_Data.unwritten.count(m_Function) > 0) {
            m_Data.RecordUnwritten(outs);
            return;
        }
        const std::vector<int>& values = m_Data.outValues[m_Function];
        size_t index = 0;
        for (int* out : outs) {
            if (out != nullptr) {
                *out = index < values.size() ? values[index] : 0;
            }
            // Counts null pointers too, so that the remaining values keep their places: with x
            // null, y still gets the second value.
            ++index;
        }
    }

    void Store(const char* getter, std::vector<int> values)
    {
        std::lock_guard<std::mutex> lock(m_Data.mutex);
        // A failed setter changes nothing, and its getter goes on reporting the earlier value.
        if (m_Rc == 0) {
            m_Data.outValues[getter] = std::move(values);
        }
    }

    void ReadState(vornstbapi_playbackState* state)
    {
        std::lock_guard<std::mutex> lock(m_Data.mutex);
        if (m_Rc != 0) {
            return;
        }
        if (m_Data.unwritten.count(m_Function) > 0) {
            m_Data.RecordUnwritten({ reinterpret_cast<int*>(state) });
            return;
        }
        // Reached only by a read that succeeds and writes, so a failed or unwritten read leaves
        // the queue for the next one.
        if (!m_Data.queuedStates.empty()) {
            m_Data.state = m_Data.queuedStates.front();
            m_Data.queuedStates.pop_front();
        }
        if (state != nullptr) {
            *state = static_cast<vornstbapi_playbackState>(m_Data.state);
        }
    }

    void Register(vornstbapi_playbackEventCallback callback)
    {
        std::lock_guard<std::mutex> lock(m_Data.mutex);
        // A failed registration keeps the callback that was there, and so does a failed attempt to
        // clear it.
        if (m_Rc == 0) {
            m_Data.callback = callback;
            m_Data.lastCallback = callback != nullptr ? callback : m_Data.lastCallback;
        }
    }

    void StoreLanguage(const char* language)
    {
        std::lock_guard<std::mutex> lock(m_Data.mutex);
        if (m_Rc == 0 && language != nullptr) {
            m_Data.language = language;
        }
    }

    void WriteLanguage(char** language)
    {
        // The caller gets a pointer into the fake's own string, good only until the language is
        // changed or the fake is reset.
        std::lock_guard<std::mutex> lock(m_Data.mutex);
        if (m_Rc == 0 && language != nullptr) {
            *language = &m_Data.language[0];
        }
    }

    template <typename Track>
    void WriteTracks(std::vector<Track>& source, Track** tracks, int* count)
    {
        std::lock_guard<std::mutex> lock(m_Data.mutex);
        if (m_Rc != 0) {
            return;
        }
        // The array stays the property of the vector and is valid until the tracks are replaced or
        // reset. With no tracks, the caller gets a null pointer and a count of 0.
        if (tracks != nullptr) {
            *tracks = source.empty() ? nullptr : source.data();
        }
        if (count != nullptr) {
            *count = static_cast<int>(source.size());
        }
    }

    // Hands out the reference without locking; WriteTracks takes the lock before it looks at the
    // contents.
    std::vector<vornstbapi_audioTrack>& AudioTracks()
    {
        return m_Data.audioTracks;
    }
    std::vector<vornstbapi_subtitleTrack>& SubtitleTracks()
    {
        return m_Data.subtitleTracks;
    }

    // Ends the call in a fixed order: state change, pause, hooks, then the drop in callsInside.
    // Hooks therefore see the new state, and the pause and the hooks count as time inside the
    // library, which lets overlapping calls show up in the maximum.
    int Finish()
    {
        unsigned duration = 0;
        std::vector<std::function<void()>> hooks;
        {
            std::lock_guard<std::mutex> lock(m_Data.mutex);
            duration = m_Data.callDuration;
            auto after = m_Data.stateAfter.find(m_Function);
            if (m_Rc == 0 && after != m_Data.stateAfter.end()) {
                m_Data.SetStateLocked(after->second);
            }
            // Copied so that they run without the mutex and may use the fake themselves, even to
            // add hooks. They run for failed calls as well.
            hooks = m_Data.hooks[m_Function];
        }
        if (duration > 0) {
            ::usleep(duration);
        }
        for (const std::function<void()>& hook : hooks) {
            hook();
        }
        std::lock_guard<std::mutex> lock(m_Data.mutex);
        if (m_Counted) {
            --m_Data.callsInside;
        }
        return m_Rc;
    }

private:
    const std::string m_Function;
    Data& m_Data;
    // False for registrations alone: they are recorded and can be made to fail, but one that
    // overlaps another call does not raise the maximum.
    const bool m_Counted;
    int m_Rc = 0;
};

namespace {

// Joins the arguments as they appear in the call record: { 0, 0, 1280, 720 } becomes "0, 0, 1280,
// 720".
std::string Text(std::initializer_list<int> values)
{
    std::string text;
    for (int value : values) {
        text += (text.empty() ? "" : ", ") + std::to_string(value);
    }
    return text;
}

std::string Quoted(const char* text)
{
    // The quotes keep a null pointer, recorded as NULL, apart from a string with that text.
    return text != nullptr ? "\"" + std::string(text) + "\"" : "NULL";
}

// A call whose only effect is its result.
int Plain(const char* function, std::initializer_list<int> arguments = {})
{
    return FakePlayer::Call(function, Text(arguments)).Finish();
}

// A setter: on success its getter reports what it set.
int Setter(const char* function, const char* getter, std::initializer_list<int> arguments)
{
    FakePlayer::Call call(function, Text(arguments));
    // The getter name must be the very one that the getter passes to its own Call. Store does not
    // check it, and a mismatch would leave the getter at its old value.
    call.Store(getter, arguments);
    return call.Finish();
}

// An enable or disable: on success its is... getter reports value.
int Switch(const char* function, const char* getter, int value)
{
    FakePlayer::Call call(function, "");
    call.Store(getter, { value });
    return call.Finish();
}

int Getter(const char* function, std::initializer_list<int*> outs)
{
    FakePlayer::Call call(function, "");
    call.WriteOuts(outs);
    return call.Finish();
}

} // namespace

extern "C" {

int vornstbapi_setPlaybackEventCallback(vornstbapi_playbackEventCallback callback)
{
    FakePlayer::Call call(REGISTRATION, callback != nullptr ? "callback" : "NULL");
    call.Register(callback);
    return call.Finish();
}

int vornstbapi_getPlaybackState(vornstbapi_playbackState* state)
{
    FakePlayer::Call call(STATE_READ, "");
    call.ReadState(state);
    return call.Finish();
}

int vornstbapi_play(const char* url)
{
    // The address is only recorded. Whether playback seems to start depends on SetStateAfter or
    // SetState.
    return FakePlayer::Call("vornstbapi_play", Quoted(url)).Finish();
}

int vornstbapi_pause(void)
{
    return Plain("vornstbapi_pause");
}
int vornstbapi_resume(void)
{
    return Plain("vornstbapi_resume");
}
int vornstbapi_stop(void)
{
    return Plain("vornstbapi_stop");
}

int vornstbapi_disableSubtitleTrack(void)
{
    // Stores nothing, so vornstbapi_getSubtitleTrack keeps reporting the track set last.
    return Plain("vornstbapi_disableSubtitleTrack");
}

int vornstbapi_getSubtitleTracksDescription(vornstbapi_subtitleTrack** tracks, int* count)
{
    FakePlayer::Call call("vornstbapi_getSubtitleTracksDescription", "");
    call.WriteTracks(call.SubtitleTracks(), tracks, count);
    return call.Finish();
}

int vornstbapi_setSubtitleTrack(int track)
{
    return Setter("vornstbapi_setSubtitleTrack", "vornstbapi_getSubtitleTrack", { track });
}

int vornstbapi_getSubtitleTrack(int* track)
{
    return Getter("vornstbapi_getSubtitleTrack", { track });
}

int vornstbapi_setDefaultAudioLanguage(const char* language)
{
    FakePlayer::Call call("vornstbapi_setDefaultAudioLanguage", Quoted(language));
    // A null language is recorded in the call list but leaves the stored one as it is.
    call.StoreLanguage(language);
    return call.Finish();
}

int vornstbapi_getDefaultAudioLanguage(char** language)
{
    FakePlayer::Call call("vornstbapi_getDefaultAudioLanguage", "");
    call.WriteLanguage(language);
    return call.Finish();
}

int vornstbapi_setDigitalAudioOutput(int output)
{
    return Setter("vornstbapi_setDigitalAudioOutput", "vornstbapi_getDigitalAudioOutput", { output });
}

int vornstbapi_getDigitalAudioOutput(int* output)
{
    return Getter("vornstbapi_getDigitalAudioOutput", { output });
}

int vornstbapi_getAudioTracksDescription(vornstbapi_audioTrack** tracks, int* count)
{
    FakePlayer::Call call("vornstbapi_getAudioTracksDescription", "");
    call.WriteTracks(call.AudioTracks(), tracks, count);
    return call.Finish();
}

int vornstbapi_setAudioTrack(int track)
{
    return Setter("vornstbapi_setAudioTrack", "vornstbapi_getAudioTrack", { track });
}

int vornstbapi_getAudioTrack(int* track)
{
    return Getter("vornstbapi_getAudioTrack", { track });
}

int vornstbapi_disableMute(void)
{
    return Switch("vornstbapi_disableMute", "vornstbapi_isMuteEnabled", 0);
}
int vornstbapi_enableMute(void)
{
    return Switch("vornstbapi_enableMute", "vornstbapi_isMuteEnabled", 1);
}
int vornstbapi_isMuteEnabled(int* enabled)
{
    return Getter("vornstbapi_isMuteEnabled", { enabled });
}

int vornstbapi_setVolume(int volume)
{
    return Setter("vornstbapi_setVolume", "vornstbapi_getVolume", { volume });
}
int vornstbapi_getVolume(int* volume)
{
    return Getter("vornstbapi_getVolume", { volume });
}

int vornstbapi_setVideoZoom(int zoom)
{
    return Setter("vornstbapi_setVideoZoom", "vornstbapi_getVideoZoom", { zoom });
}
int vornstbapi_getVideoZoom(int* zoom)
{
    return Getter("vornstbapi_getVideoZoom", { zoom });
}

int vornstbapi_setClipRect(int x, int y, int width, int height)
{
    return Setter("vornstbapi_setClipRect", "vornstbapi_getClipRect", { x, y, width, height });
}

int vornstbapi_getClipRect(int* x, int* y, int* width, int* height)
{
    return Getter("vornstbapi_getClipRect", { x, y, width, height });
}

int vornstbapi_setWindowRect(int x, int y, int width, int height)
{
    return Setter("vornstbapi_setWindowRect", "vornstbapi_getWindowRect", { x, y, width, height });
}

int vornstbapi_getWindowRect(int* x, int* y, int* width, int* height)
{
    return Getter("vornstbapi_getWindowRect", { x, y, width, height });
}

int vornstbapi_enableWindowFullScreen(void)
{
    return Switch("vornstbapi_enableWindowFullScreen", "vornstbapi_isWindowFullScreen", 1);
}

int vornstbapi_isWindowFullScreen(int* fullScreen)
{
    return Getter("vornstbapi_isWindowFullScreen", { fullScreen });
}

int vornstbapi_getPositionInSeconds(int* seconds)
{
    return Getter("vornstbapi_getPositionInSeconds", { seconds });
}

int vornstbapi_setSpeed(int speed)
{
    return Setter("vornstbapi_setSpeed", "vornstbapi_getSpeed", { speed });
}
int vornstbapi_getSpeed(int* speed)
{
    return Getter("vornstbapi_getSpeed", { speed });
}

int vornstbapi_setSpeedAndPositionInSeconds(int speed, int seconds)
{
    FakePlayer::Call call("vornstbapi_setSpeedAndPositionInSeconds", Text({ speed, seconds }));
    // One call with one result covers both values: on failure neither getter changes, and on
    // success both do.
    call.Store("vornstbapi_getSpeed", { speed });
    call.Store("vornstbapi_getPositionInSeconds", { seconds });
    return call.Finish();
}

int vornstbapi_setPositionInSeconds(int seconds)
{
    return Setter("vornstbapi_setPositionInSeconds", "vornstbapi_getPositionInSeconds", { seconds });
}

int vornstbapi_canPause(int* canPause)
{
    return Getter("vornstbapi_canPause", { canPause });
}
int vornstbapi_getLengthInSeconds(int* seconds)
{
    return Getter("vornstbapi_getLengthInSeconds", { seconds });
}
int vornstbapi_hasLength(int* hasLength)
{
    // Not derived from the length: SetLength leaves this at 0, and a test that needs it scripts it
    // with SetOutValue.
    return Getter("vornstbapi_hasLength", { hasLength });
}

int vornstbapi_setInitialPositionInSeconds(int seconds)
{
    // Only recorded, as is the initial speed below: the position and speed getters do not take
    // over these values.
    return Plain("vornstbapi_setInitialPositionInSeconds", { seconds });
}

int vornstbapi_setInitialSpeed(int speed)
{
    return Plain("vornstbapi_setInitialSpeed", { speed });
}

int vornstbapi_setRcAutoRepeatPeriod(int period)
{
    return Setter("vornstbapi_setRcAutoRepeatPeriod", "vornstbapi_getRcAutoRepeatPeriod", { period });
}

int vornstbapi_getRcAutoRepeatPeriod(int* period)
{
    return Getter("vornstbapi_getRcAutoRepeatPeriod", { period });
}

int vornstbapi_getVideoSize(int* width, int* height)
{
    // No setter feeds this getter, so both sizes are 0 until a test scripts them.
    return Getter("vornstbapi_getVideoSize", { width, height });
}

int vornstbapi_setColorKey(int red, int green, int blue)
{
    return Setter("vornstbapi_setColorKey", "vornstbapi_getColorKey", { red, green, blue });
}

int vornstbapi_getColorKey(int* red, int* green, int* blue)
{
    return Getter("vornstbapi_getColorKey", { red, green, blue });
}

int vornstbapi_setScreenSize(int code)
{
    return Setter("vornstbapi_setScreenSize", "vornstbapi_getScreenSize", { code });
}
int vornstbapi_getScreenSize(int* code)
{
    return Getter("vornstbapi_getScreenSize", { code });
}

int vornstbapi_setVideoMode(int mode)
{
    return Setter("vornstbapi_setVideoMode", "vornstbapi_getVideoMode", { mode });
}
int vornstbapi_getVideoMode(int* mode)
{
    return Getter("vornstbapi_getVideoMode", { mode });
}

int vornstbapi_setVideoConnector(int connector)
{
    return Setter("vornstbapi_setVideoConnector", "vornstbapi_getVideoConnector", { connector });
}

int vornstbapi_getVideoConnector(int* connector)
{
    return Getter("vornstbapi_getVideoConnector", { connector });
}

int vornstbapi_disableVideoOnTop(void)
{
    return Switch("vornstbapi_disableVideoOnTop", "vornstbapi_isVideoOnTop", 0);
}
int vornstbapi_enableVideoOnTop(void)
{
    return Switch("vornstbapi_enableVideoOnTop", "vornstbapi_isVideoOnTop", 1);
}
int vornstbapi_isVideoOnTop(int* onTop)
{
    return Getter("vornstbapi_isVideoOnTop", { onTop });
}

int vornstbapi_disableVideo(void)
{
    return Switch("vornstbapi_disableVideo", "vornstbapi_isVideoEnabled", 0);
}
int vornstbapi_enableVideo(void)
{
    return Switch("vornstbapi_enableVideo", "vornstbapi_isVideoEnabled", 1);
}
int vornstbapi_isVideoEnabled(int* enabled)
{
    return Getter("vornstbapi_isVideoEnabled", { enabled });
}

int vornstbapi_setAspectRatio(int ratio)
{
    return Setter("vornstbapi_setAspectRatio", "vornstbapi_getAspectRatio", { ratio });
}

int vornstbapi_getAspectRatio(int* ratio)
{
    return Getter("vornstbapi_getAspectRatio", { ratio });
}

} // extern "C"
