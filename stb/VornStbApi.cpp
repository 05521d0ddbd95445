// SPDX-License-Identifier: MIT
#include "stb/VornStbApi.h"

#include <new>

#include "stb/VornFsmStateChecker.h"
#include "stb/VornFsmStateWaiter.h"
#include "stb/VornResultCodes.h"
#include "support/Log.h"
#include "support/LogThreadName.h"
#include "support/MutexLocker.h"
#include "support/SystemTime.h"

namespace {

// The states in which the player has media open.
constexpr VornStateMasks MEDIA_OPEN = STATE_MASK_INITIALIZING | STATE_MASK_PLAYING | STATE_MASK_PAUSED
    | STATE_MASK_SEEKING | STATE_MASK_BUFFERING;
// The states in which the player knows where it is in the media.
constexpr VornStateMasks MEDIA_POSITIONED = STATE_MASK_PLAYING | STATE_MASK_PAUSED | STATE_MASK_SEEKING;
// The states before playback has really begun.
constexpr VornStateMasks NOT_STARTED = STATE_MASK_STOPPED | STATE_MASK_INITIALIZING;

// At the waiter's 100 ms per poll this makes 30 state reads, each miss followed by a sleep, so a
// transition gives up after about three seconds.
const int TRANSITION_TIMEOUT_MS = 3000;
// The dispatch thread's sleep when its queue is empty. It bounds how long a report can lie
// unnoticed, and adds up to 50 ms to the join in StopEventThread.
const useconds_t EVENT_POLL_INTERVAL_US = 50000;

} // namespace

// Atomic because the library's thread reads it too, through GetInstance in VornStbEventCallback.
std::atomic<VornStbApi*> VornStbApi::m_Instance(nullptr);

// The first call comes from the browser's thread during start-up, before
// any other thread of the plug-in exists; later calls only read.
VornStbApi* VornStbApi::GetInstance()
{
    VornStbApi* instance = m_Instance;
    if (instance != nullptr) {
        return instance;
    }
    // A failed allocation yields null instead of an exception. Null is then what gets stored, so
    // the next call tries again, and callers must be ready for a null result.
    instance = new (std::nothrow) VornStbApi();
    m_Instance = instance;
    Log::Verbose("static VornStbApi* VornStbApi::GetInstance()", ": %p", static_cast<void*>(instance));
    return instance;
}

// Starts no thread and registers nothing with the library; that waits for the first callback. An
// m_EventThread of 0 means that no dispatch thread runs, and an m_ReportInDelivery of 0 that no
// report is being delivered, as report numbers start at 1.
VornStbApi::VornStbApi()
    : m_EventThread(0)
    , m_StopEventThread(false)
    , m_PlaybackEventCallback(nullptr)
    , m_LastQueuedReport(0)
    , m_ReportInDelivery(0)
{
}

VornStbApi::~VornStbApi() = default;

// Holds m_ApiMutex over both the state check and the call, so no other adapter operation can
// change the player's state between them. A refused check returns without calling the library.
// Example: SetVolume on a stopped player tests 0x2 against MEDIA_OPEN, which is 0x7C; no bit is
// shared, so the result is STB_INVALID_STATE. If the state read itself fails, its translated error
// is returned instead.
template <typename LibraryCall>
int VornStbApi::CallChecked(VornStateMasks allowed, LibraryCall call)
{
    MutexLocker lock(&m_ApiMutex);
    VornFsmStateChecker checker(allowed);
    if (checker.IsCheckFail()) {
        return checker.GetRc();
    }
    return MapLibraryResult(call());
}

// Takes the same lock but builds no checker and reads no state, so the only possible errors are
// those of the library call itself.
template <typename LibraryCall>
int VornStbApi::CallUnchecked(LibraryCall call)
{
    MutexLocker lock(&m_ApiMutex);
    return MapLibraryResult(call());
}

// The operation family: each line names the states in which its library
// call is allowed.

// clang-format off
int VornStbApi::DisableSubtitleTrack() { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_disableSubtitleTrack(); }); }
// The lambda copies the pointers, not what they point to, so the library writes straight into the
// caller's variables. When the state check refuses the call, they are left untouched, so read them
// only after STB_OK. The same holds for the other getters below.
int VornStbApi::GetSubtitleTracksDescription(vornstbapi_subtitleTrack** tracks, int* count) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_getSubtitleTracksDescription(tracks, count); }); }
int VornStbApi::SetSubtitleTrack(int track) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_setSubtitleTrack(track); }); }
int VornStbApi::GetSubtitleTrack(int* track) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_getSubtitleTrack(track); }); }
int VornStbApi::SetDefaultAudioLanguage(const char* language) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_setDefaultAudioLanguage(language); }); }
int VornStbApi::GetDefaultAudioLanguage(char** language) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_getDefaultAudioLanguage(language); }); }
int VornStbApi::SetDigitalAudioOutput(int output) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_setDigitalAudioOutput(output); }); }
int VornStbApi::GetDigitalAudioOutput(int* output) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_getDigitalAudioOutput(output); }); }
int VornStbApi::GetAudioTracksDescription(vornstbapi_audioTrack** tracks, int* count) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_getAudioTracksDescription(tracks, count); }); }
int VornStbApi::SetAudioTrack(int track) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_setAudioTrack(track); }); }
int VornStbApi::GetAudioTrack(int* track) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_getAudioTrack(track); }); }
int VornStbApi::DisableMute() { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_disableMute(); }); }
int VornStbApi::EnableMute() { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_enableMute(); }); }
int VornStbApi::IsMuteEnabled(int* enabled) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_isMuteEnabled(enabled); }); }
int VornStbApi::SetVolume(int volume) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_setVolume(volume); }); }
int VornStbApi::GetVolume(int* volume) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_getVolume(volume); }); }
int VornStbApi::SetVideoZoom(int zoom) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_setVideoZoom(zoom); }); }
int VornStbApi::GetVideoZoom(int* zoom) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_getVideoZoom(zoom); }); }
int VornStbApi::SetClipRect(int x, int y, int width, int height) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_setClipRect(x, y, width, height); }); }
int VornStbApi::GetClipRect(int* x, int* y, int* width, int* height) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_getClipRect(x, y, width, height); }); }
int VornStbApi::SetWindowRect(int x, int y, int width, int height) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_setWindowRect(x, y, width, height); }); }
int VornStbApi::GetWindowRect(int* x, int* y, int* width, int* height) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_getWindowRect(x, y, width, height); }); }
int VornStbApi::EnableWindowFullScreen() { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_enableWindowFullScreen(); }); }
int VornStbApi::IsWindowFullScreen(int* fullScreen) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_isWindowFullScreen(fullScreen); }); }
// Allowed in all of MEDIA_OPEN, hence also while initializing or buffering, when
// GetLengthInSeconds is refused.
int VornStbApi::GetPositionInSeconds(int* seconds) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_getPositionInSeconds(seconds); }); }
int VornStbApi::SetSpeed(int speed) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_setSpeed(speed); }); }
int VornStbApi::GetSpeed(int* speed) { return CallChecked(MEDIA_OPEN, [=] { return vornstbapi_getSpeed(speed); }); }

// From here to IsVideoEnabled the operations pass STATE_MASK_ANY: the checker lets them through
// without reading the state, so they work on a stopped player too.
int VornStbApi::SetRcAutoRepeatPeriod(int period) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_setRcAutoRepeatPeriod(period); }); }
int VornStbApi::GetRcAutoRepeatPeriod(int* period) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_getRcAutoRepeatPeriod(period); }); }
int VornStbApi::GetVideoSize(int* width, int* height) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_getVideoSize(width, height); }); }
int VornStbApi::SetColorKey(int red, int green, int blue) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_setColorKey(red, green, blue); }); }
int VornStbApi::GetColorKey(int* red, int* green, int* blue) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_getColorKey(red, green, blue); }); }
int VornStbApi::SetScreenSize(int code) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_setScreenSize(code); }); }
int VornStbApi::GetScreenSize(int* code) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_getScreenSize(code); }); }
int VornStbApi::SetVideoMode(int mode) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_setVideoMode(mode); }); }
int VornStbApi::GetVideoMode(int* mode) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_getVideoMode(mode); }); }
int VornStbApi::SetVideoConnector(int connector) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_setVideoConnector(connector); }); }
int VornStbApi::GetVideoConnector(int* connector) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_getVideoConnector(connector); }); }
int VornStbApi::DisableVideoOnTop() { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_disableVideoOnTop(); }); }
int VornStbApi::EnableVideoOnTop() { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_enableVideoOnTop(); }); }
int VornStbApi::IsVideoOnTop(int* onTop) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_isVideoOnTop(onTop); }); }
int VornStbApi::DisableVideo() { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_disableVideo(); }); }
int VornStbApi::EnableVideo() { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_enableVideo(); }); }
int VornStbApi::IsVideoEnabled(int* enabled) { return CallChecked(STATE_MASK_ANY, [=] { return vornstbapi_isVideoEnabled(enabled); }); }

// This and the next two need a player that is playing right now: a paused one shows 0x10, which
// shares no bit with 0x8, and gets STB_INVALID_STATE.
int VornStbApi::SetSpeedAndPositionInSeconds(int speed, int seconds) { return CallChecked(STATE_MASK_PLAYING, [=] { return vornstbapi_setSpeedAndPositionInSeconds(speed, seconds); }); }
int VornStbApi::SetPositionInSeconds(int seconds) { return CallChecked(STATE_MASK_PLAYING, [=] { return vornstbapi_setPositionInSeconds(seconds); }); }
int VornStbApi::CanPause(int* canPause) { return CallChecked(STATE_MASK_PLAYING, [=] { return vornstbapi_canPause(canPause); }); }

// MEDIA_POSITIONED is 0x38, so a buffering player (0x40) is refused here and the caller has to ask
// again later.
int VornStbApi::GetLengthInSeconds(int* seconds) { return CallChecked(MEDIA_POSITIONED, [=] { return vornstbapi_getLengthInSeconds(seconds); }); }
int VornStbApi::HasLength(int* hasLength) { return CallChecked(MEDIA_POSITIONED, [=] { return vornstbapi_hasLength(hasLength); }); }

// The counterpart of SetPositionInSeconds for the time before playback: NOT_STARTED is 0x6, so it
// is refused as soon as the player shows playing.
int VornStbApi::SetInitialPositionInSeconds(int seconds) { return CallChecked(NOT_STARTED, [=] { return vornstbapi_setInitialPositionInSeconds(seconds); }); }
int VornStbApi::SetInitialSpeed(int speed) { return CallChecked(NOT_STARTED, [=] { return vornstbapi_setInitialSpeed(speed); }); }

// Gives the library's own state value, not a mask bit; use StateToMask before comparing it with
// the sets above.
int VornStbApi::GetPlaybackState(vornstbapi_playbackState* state) { return CallUnchecked([=] { return vornstbapi_getPlaybackState(state); }); }
int VornStbApi::SetAspectRatio(int ratio) { return CallUnchecked([=] { return vornstbapi_setAspectRatio(ratio); }); }
int VornStbApi::GetAspectRatio(int* ratio) { return CallUnchecked([=] { return vornstbapi_getAspectRatio(ratio); }); }
// clang-format on

namespace {

// A field of a transition row: a type of its own for each field, so that
// a row names every field where it gives it, and a row that swaps two
// fields does not compile.
template <typename Field, typename Value>
struct RowField {
    // Explicit, so a bare mask does not turn into a field unnoticed: a row has to spell out
    // Allowed(...), Awaited(...) and so on.
    constexpr explicit RowField(Value value)
        : m_Value(value)
    {
    }

    Value m_Value;
};

using Allowed = RowField<struct AllowedField, VornStateMasks>;
using AlreadyThere = RowField<struct AlreadyThereField, VornStateMasks>;
using Awaited = RowField<struct AwaitedField, VornStateMasks>;
using Succeeded = RowField<struct SucceededField, VornStateMasks>;
using OtherAwaitedResult = RowField<struct OtherAwaitedResultField, int>;

} // namespace

// A transition: the states in which its call is made, the state in which
// the player is already where it is asked to go (no call then), the states
// that end the wait, and which of those count as success.
struct VornStbApi::TransitionRow {
    // A transition whose call is made in every allowed state.
    constexpr TransitionRow(Allowed allowed, Awaited awaited, Succeeded succeeded, OtherAwaitedResult other)
        : TransitionRow(allowed, AlreadyThere(STATE_MASK_NONE), awaited, succeeded, other)
    {
    }

    // A transition that makes no call when the player is already there.
    constexpr TransitionRow(Allowed allowed, AlreadyThere alreadyThere, Awaited awaited, Succeeded succeeded,
        OtherAwaitedResult other)
        : m_Allowed(allowed.m_Value)
        , m_AlreadyThere(alreadyThere.m_Value)
        , m_Awaited(awaited.m_Value)
        , m_Succeeded(succeeded.m_Value)
        , m_OtherAwaitedResult(other.m_Value)
    {
    }

    // Tested before anything else, so a state in m_AlreadyThere must be in this set as well;
    // otherwise the call is refused before the shortcut is reached.
    VornStateMasks m_Allowed;
    // Compared for equality, not by bits, so it has to be one single state; a union of two would
    // match no state. STATE_MASK_NONE turns the shortcut off.
    VornStateMasks m_AlreadyThere;
    // Must name the unwanted outcomes too: a state left out does not end the wait, and a player
    // stuck in it costs the full timeout and yields STB_TIMEOUT instead of the row's own result.
    VornStateMasks m_Awaited;
    // A subset of m_Awaited: the wait ends only in an awaited state, so a bit outside that set
    // would have no effect.
    VornStateMasks m_Succeeded;
    // The result code when the wait ends in an awaited state that is not a success.
    int m_OtherAwaitedResult;
};

// Check, shortcut, call, wait, verdict, in that order. Example: Pause on a playing player has
// state 0x8, which is in the allowed 0x78 and is not the paused 0x10, so the library is called;
// the waiter then polls until it sees an awaited state, and 0x10 gives STB_OK.
template <typename LibraryCall>
int VornStbApi::CallTransition(const TransitionRow& row, LibraryCall call)
{
    // Held during the wait as well, so every other adapter operation, GetPlaybackState included,
    // can block for about three seconds. Events keep flowing meanwhile: queueing and dispatching
    // them does not take this lock.
    MutexLocker lock(&m_ApiMutex);
    VornFsmStateChecker checker(row.m_Allowed);
    if (checker.IsCheckFail()) {
        return checker.GetRc();
    }
    // Reuses the state the check has read, so the check and the shortcut cannot disagree over a
    // player that changes in between.
    if (row.m_AlreadyThere != STATE_MASK_NONE && checker.GetCurrentFsmState() == row.m_AlreadyThere) {
        return STB_OK;
    }
    // A success here means only that the library took the request; whether the player got there is
    // decided by the wait below. On an error there is nothing to wait for.
    const int result = MapLibraryResult(call());
    if (result != STB_OK) {
        return result;
    }
    VornFsmStateWaiter waiter(row.m_Awaited, TRANSITION_TIMEOUT_MS);
    // The request is not taken back on a timeout: the player may still reach the state later, so
    // the caller should not assume that nothing happened.
    if (waiter.IsTimeOut()) {
        return STB_TIMEOUT;
    }
    // Example: Resume on media that runs out at once ends in 0x80, outside its success set 0x68,
    // and returns STB_UNEXPECTED_STATE.
    return (waiter.GetFinalState() & row.m_Succeeded) != 0 ? STB_OK : row.m_OtherAwaitedResult;
}

// The rows keep one field to a line.
// clang-format off
int VornStbApi::Play(const char* url)
{
    // Initializing already counts as a successful start.
    static constexpr TransitionRow row(
        Allowed(STATE_MASK_STOPPED),
        Awaited(STATE_MASK_INITIALIZING | STATE_MASK_PLAYING | STATE_MASK_SEEKING | STATE_MASK_BUFFERING
            | STATE_MASK_FINISHED | STATE_MASK_DEINITIALIZING),
        Succeeded(STATE_MASK_INITIALIZING | STATE_MASK_PLAYING | STATE_MASK_SEEKING | STATE_MASK_BUFFERING),
        OtherAwaitedResult(STB_FAILED));
    // Only a stopped player can start: a finished one shows 0x80, not 0x2, and gets
    // STB_INVALID_STATE. The lambda runs before Play returns, so copying the pointer to the URL is
    // enough for the call.
    return CallTransition(row, [=] { return vornstbapi_play(url); });
}

int VornStbApi::Pause()
{
    // Seeking and buffering may be paused but are not awaited: the wait passes over them until the
    // player shows paused, or stopped, finished or deinitializing, which count as unexpected.
    static constexpr TransitionRow row(
        Allowed(STATE_MASK_PLAYING | STATE_MASK_PAUSED | STATE_MASK_SEEKING | STATE_MASK_BUFFERING),
        AlreadyThere(STATE_MASK_PAUSED),
        Awaited(STATE_MASK_STOPPED | STATE_MASK_PAUSED | STATE_MASK_FINISHED | STATE_MASK_DEINITIALIZING),
        Succeeded(STATE_MASK_PAUSED),
        OtherAwaitedResult(STB_UNEXPECTED_STATE));
    return CallTransition(row, [] { return vornstbapi_pause(); });
}

int VornStbApi::Resume()
{
    // There is no AlreadyThere here, so resuming a player that is already playing is not a quiet
    // success: 0x8 is outside the allowed 0x10 and gives STB_INVALID_STATE.
    static constexpr TransitionRow row(
        Allowed(STATE_MASK_PAUSED),
        Awaited(STATE_MASK_STOPPED | STATE_MASK_PLAYING | STATE_MASK_SEEKING | STATE_MASK_BUFFERING
            | STATE_MASK_FINISHED | STATE_MASK_DEINITIALIZING),
        Succeeded(STATE_MASK_PLAYING | STATE_MASK_SEEKING | STATE_MASK_BUFFERING),
        OtherAwaitedResult(STB_UNEXPECTED_STATE));
    return CallTransition(row, [] { return vornstbapi_resume(); });
}

// The allowed set is 0x5A, so a player that is initializing (0x4) or seeking (0x20) answers
// STB_INVALID_STATE and is not stopped; the caller has to ask again once the state has moved on.
int VornStbApi::Stop()
{
    // A player that finishes or deinitialises on the way counts as stopped.
    static constexpr TransitionRow row(
        Allowed(STATE_MASK_STOPPED | STATE_MASK_PLAYING | STATE_MASK_PAUSED | STATE_MASK_BUFFERING),
        AlreadyThere(STATE_MASK_STOPPED),
        Awaited(STATE_MASK_STOPPED | STATE_MASK_FINISHED | STATE_MASK_DEINITIALIZING),
        Succeeded(STATE_MASK_STOPPED | STATE_MASK_FINISHED | STATE_MASK_DEINITIALIZING),
        OtherAwaitedResult(STB_OK));
    // The awaited and the successful states are the same set, so once the library has accepted the
    // call the result is either STB_OK or STB_TIMEOUT.
    return CallTransition(row, [] { return vornstbapi_stop(); });
}
// clang-format on

int VornStbApi::SetPlaybackEventCallback(vornstbapi_playbackEventCallback callback)
{
    // Handled before the lock is taken, because StopEventThread takes m_CallbackMutex itself and
    // must be free to release it for the join. Do not unregister from inside the callback: that
    // runs on the dispatch thread, which cannot join itself.
    if (callback == nullptr) {
        StopEventThread();
        return STB_OK;
    }
    MutexLocker lock(&m_CallbackMutex);
    // With the thread already running, only the pointer is swapped; reports still queued go to the
    // new callback. A delivery in progress holds the lock, so the swap waits for it to end.
    if (m_EventThread != 0) {
        m_PlaybackEventCallback = callback;
        return STB_OK;
    }
    return StartEventThread(callback);
}

// Runs under m_CallbackMutex, so the new thread's first delivery waits
// until the callback is stored.
int VornStbApi::StartEventThread(vornstbapi_playbackEventCallback callback)
{
    m_CallbackMutex.AssertHeld();
    // Registered before the thread exists: reports that arrive in between wait in the queue and
    // are delivered once the thread runs.
    if (vornstbapi_setPlaybackEventCallback(VornStbEventCallback) != 0) {
        return STB_FAILED;
    }
    // Must be cleared before the thread is created: left true by an earlier stop, it would end the
    // new thread at its first look at an empty queue.
    m_StopEventThread = false;
    if (pthread_create(&m_EventThread, nullptr, EventProcessingThread, this) != 0) {
        // After a failed pthread_create the contents of the thread id are undefined, so it is put
        // back to 0, the mark for no thread. The library is unregistered as well, since nobody
        // would empty the queue.
        m_EventThread = 0;
        vornstbapi_setPlaybackEventCallback(nullptr);
        return STB_FAILED;
    }
    m_PlaybackEventCallback = callback;
    return STB_OK;
}

// The join happens between two holds of m_CallbackMutex, not under it: the
// dispatch thread takes that lock for each triple still queued and ends
// only once the queue is empty, so joining under the lock would deadlock.
// A MutexLocker cannot be released early, hence the two blocks. Nothing
// registers during the join: the only client unregisters when it is being
// destroyed, on the browser's thread.
void VornStbApi::StopEventThread()
{
    const pthread_t thread = RequestEventThreadStop();
    // Zero when no thread was started; unregistering twice is therefore harmless, and only the
    // fields are cleared again.
    if (thread != 0) {
        pthread_join(thread, nullptr);
    }
    // The callback is cleared only now, after the join, because the thread needed it to deliver
    // what was still queued. The id goes back to 0 so that a later registration starts a new
    // thread.
    MutexLocker lock(&m_CallbackMutex);
    m_EventThread = 0;
    m_PlaybackEventCallback = nullptr;
}

// First half of the stop: returns the id to join, or 0 if no thread runs.
pthread_t VornStbApi::RequestEventThreadStop()
{
    MutexLocker lock(&m_CallbackMutex);
    // The library is unregistered before the flag is raised, so that the source of new reports is
    // closed off before the thread is told to drain the queue and end.
    vornstbapi_setPlaybackEventCallback(nullptr);
    if (m_EventThread != 0) {
        m_StopEventThread = true;
    }
    return m_EventThread;
}

// On the library's thread: only queue, never wait for the client.
void VornStbApi::VornStbEventCallback(vornstbapi_playbackState previous, vornstbapi_playbackState next,
    vornstbapi_playbackEvent event)
{
    const LogThreadName name("player");
    PlaybackEventData data = { previous, next, event, 0 };
    VornStbApi* adapter = GetInstance();
    if (adapter != nullptr) {
        data.m_Sequence = ++adapter->m_LastQueuedReport;
    }
    if (adapter == nullptr || !adapter->m_EventFifo.PutEventData(data)) {
        Log::Error("static void VornStbApi::VornStbEventCallback(vornstbapi_playbackState, vornstbapi_playbackState, "
                   "vornstbapi_playbackEvent)",
            ": failed to queue event!");
    }
}

void* VornStbApi::EventProcessingThread(void* adapter)
{
    static const char* const SIGNATURE = "static void* VornStbApi::EventProcessingThread(void*)";
    const LogThreadName name("dispatch");
    if (adapter == nullptr) {
        Log::Error(SIGNATURE, ": failed to fetch controller!");
        return nullptr;
    }
    static_cast<VornStbApi*>(adapter)->DispatchEvents();
    Log::Info(SIGNATURE, ": finished");
    return nullptr;
}

// The stop flag is looked at only when the queue is empty, so every triple
// queued before the stop is still delivered, in order.
void VornStbApi::DispatchEvents()
{
    for (;;) {
        PlaybackEventData data;
        // Copies the entry out and releases the queue's lock before delivery, so the library's
        // thread can go on queueing while the client handles the event.
        if (m_EventFifo.GetEventData(data)) {
            DeliverEvent(data);
            continue;
        }
        if (m_StopEventThread) {
            return;
        }
        // Nothing wakes this sleep early: a report queued just after the look at the queue waits
        // up to 50 ms.
        SystemTime::Sleep(EVENT_POLL_INTERVAL_US);
    }
}

void VornStbApi::DeliverEvent(const PlaybackEventData& data)
{
    // Held while the client's callback runs, so the callback cannot be replaced or cleared in the
    // middle of a delivery. A slow client therefore also delays whoever wants to register or
    // unregister.
    MutexLocker lock(&m_CallbackMutex);
    if (m_PlaybackEventCallback != nullptr) {
        // Set just around the call, so the client can ask from inside its callback which report it
        // is handling.
        m_ReportInDelivery = data.m_Sequence;
        m_PlaybackEventCallback(data.m_PreviousState, data.m_NewState, data.m_Event);
        m_ReportInDelivery = 0;
    }
}

// Compared with ReportInDelivery inside a callback, it shows whether the report is still the
// newest: 7 here against 5 there means that two more have come in since.
unsigned long VornStbApi::LastQueuedReport() const
{
    return m_LastQueuedReport;
}

// Zero except while a callback runs. Takes no lock, so the callback can call it although
// m_CallbackMutex is held at that moment.
unsigned long VornStbApi::ReportInDelivery() const
{
    return m_ReportInDelivery;
}
