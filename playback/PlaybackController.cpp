// SPDX-License-Identifier: MIT
#include "playback/PlaybackController.h"

#include <limits>
#include <new>

#include "stb/VornResultCodes.h"
#include "stb/VornStbApi.h"
#include "support/Log.h"
#include "support/MutexLocker.h"
#include "support/NameTable.h"
#include "support/SystemTime.h"

namespace {

const char* const STATE_NAMES[] = {
    "unknown",
    "stopped",
    "initializing",
    "playing",
    "paused",
    "seeking",
    "buffering",
    "finished",
    "deinitializing",
};

const char* const EVENT_NAMES[] = {
    "unknown",
    "no event",
    "media description changed",
    "media read stalled",
    "end of media",
    "error media format not supported",
    "error internal error",
    "error media read failed",
    "error media open failed",
    "external action",
    "error media protocol not supported",
    "error media permission denied",
};

const double MAX_VOLUME = 100.0;
const double MAX_RATE = 32.0;
// Seeks go to whole seconds that the player takes as an int.
const double POSITION_LIMIT = 2147483648.0;

const useconds_t STOP_RETRY_INTERVAL_US = 100000;
// The stop's budget, in pauses of 100 ms: 301 quick attempts. An attempt
// whose adapter Stop timed out has waited 3 s for the player besides its
// pause and uses up 31 of them, so a player that accepts the stop but
// never gets there is given up after about 31 s, not 301 times 3.1 s.
const int STOP_BUDGET = 301;
const int TIMED_OUT_STOP_COST = 31;
// How long a start kept for a player that is still closing may be refused
// as "not now" once the player reported "stopped".
const long long KEPT_REQUEST_BOUND_MS = 3000;

const char* const REACTION_SIGNATURE = "void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
                                       "vornstbapi_playbackState, vornstbapi_playbackEvent)";

long long NowMs()
{
    struct timespec now;
    SystemTime::ReadMonotonicClock(&now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool IsErrorEvent(vornstbapi_playbackEvent event)
{
    switch (event) {
    case VORNSTBAPI_EVENT_ERROR_MEDIA_FORMAT_NOT_SUPPORTED:
    case VORNSTBAPI_EVENT_ERROR_INTERNAL_ERROR:
    case VORNSTBAPI_EVENT_ERROR_MEDIA_READ_FAILED:
    case VORNSTBAPI_EVENT_ERROR_MEDIA_OPEN_FAILED:
    case VORNSTBAPI_EVENT_ERROR_MEDIA_PROTOCOL_NOT_SUPPORTED:
    case VORNSTBAPI_EVENT_ERROR_MEDIA_PERMISSION_DENIED:
        return true;
    default:
        return false;
    }
}

int WholeSeconds(double seconds)
{
    const int wholeSeconds = static_cast<int>(seconds);
    return wholeSeconds != 0 ? wholeSeconds : 1;
}

// Every controller exists only once the adapter does, so the adapter is
// never null here.
VornStbApi& Api()
{
    return *VornStbApi::GetInstance();
}

} // namespace

const OVB_Rect PlaybackController::NULL_RECTANGLE = { 0, 0, 0, 0 };
std::atomic<IPlaybackController*> PlaybackController::m_Instance(nullptr);
std::atomic<bool> PlaybackController::m_UnderConstruction(false);

// The constructor registers with the adapter, which may start delivering
// reports before m_Instance holds the new controller; m_UnderConstruction
// keeps VornEventCallback from creating a second one meanwhile.
IPlaybackController* PlaybackController::GetInstance()
{
    IPlaybackController* instance = m_Instance;
    if (instance != nullptr) {
        return instance;
    }
    m_UnderConstruction = true;
    instance = VornStbApi::GetInstance() != nullptr ? new (std::nothrow) PlaybackController() : nullptr;
    m_Instance = instance;
    m_UnderConstruction = false;
    Log::Verbose("static IPlaybackController* PlaybackController::GetInstance()", ": %p", static_cast<void*>(instance));
    return instance;
}

// Unregistering first ends the dispatch thread after it has delivered what
// was queued, so no report is being handled when the controller goes.
void PlaybackController::Destroy()
{
    Log::Verbose("static void PlaybackController::Destroy()", ": ");
    IPlaybackController* instance = m_Instance;
    if (instance == nullptr) {
        return;
    }
    Api().SetPlaybackEventCallback(nullptr);
    Api().Stop();
    delete static_cast<PlaybackController*>(instance);
    m_Instance = nullptr;
}

PlaybackController::PlaybackController()
    : m_FirstRect(NULL_RECTANGLE)
    , m_SecondRect(NULL_RECTANGLE)
    , m_Volume(1.0)
    , m_EventHandler(nullptr)
    , m_EventUserData(nullptr)
    , m_IsLiveStream(false)
    , m_PlaybackStarted(false)
    , m_SeekCompletePending(false)
    , m_PendingPosition(0.0)
    , m_PositionPending(false)
    , m_Duration(0.0)
    , m_PlayState(PLAY_STATE_IDLE)
    , m_PlaybackRate(1.0)
    , m_PlaybackMark(0)
    , m_SeekMark(0)
    , m_SeekUnderway(false)
    , m_StartKept(false)
    , m_KeptStartUnderWay(false)
    , m_StartRefusedSinceMs(0)
{
    static const char* const SIGNATURE = "PlaybackController::PlaybackController()";
    Log::Verbose(SIGNATURE, ": ");
    if (Api().SetPlaybackEventCallback(VornEventCallback) != STB_OK) {
        Log::Error(SIGNATURE, ": failed to register callback");
    }
}

PlaybackController::~PlaybackController()
{
    Log::Verbose("virtual PlaybackController::~PlaybackController()", ": ");
}

void PlaybackController::SetPlaybackUrl(std::string url)
{
    Log::Info("virtual void PlaybackController::SetPlaybackUrl(std::string)", ": '%s'", url.c_str());
    MutexLocker lock(&m_UrlMutex);
    m_PlaybackUrl = url;
}

std::string PlaybackController::PlaybackUrl() const
{
    MutexLocker lock(&m_UrlMutex);
    return m_PlaybackUrl;
}

bool PlaybackController::Play()
{
    static const char* const SIGNATURE = "virtual bool PlaybackController::Play()";
    Log::Verbose(SIGNATURE, ": ");
    MutexLocker lock(&m_PlayMutex);
    Log::Info(SIGNATURE, ": '%s'", PlaybackUrl().c_str());
    switch (m_PlayState.load()) {
    case PLAY_STATE_PLAYING:
        return true;
    case PLAY_STATE_PAUSED:
        return ContinuePlayback() == STB_OK;
    default:
        return StartPlayback() == STB_OK;
    }
}

// The browser's last request wins. For the element that owns the player,
// m_PlayState holds what the browser last asked for (playing or paused)
// and m_PendingPosition the position it last asked for; the controller
// brings the player there at the first report that makes it possible:
// - a command the player takes at once is done at once;
// - a command the player cannot take only because it is busy (the
//   adapter answers "not in this state": still starting, buffering,
//   seeking, or closing after a stop or the end) is kept and reported as
//   done. The reactions finish it: a "playing" pauses (or, for a live
//   stream, stops) a player asked to pause, a "paused" resumes one asked
//   to play, a "stopped" starts a start kept for a closing player, a
//   "playing" seeks a kept position;
// - a command the media or the player refuses for good leaves the
//   request as it was before it, so the next command asks again;
// - a command that only timed out may still happen and is kept;
// - a kept start that the player still refuses as "not now" 3 s after it
//   first reported "stopped" is given up with one [ERROR] line.
// Each g_set_position owes one "seek complete": a seek the player took
// completes once it was seeking (or buffering) for it and plays or pauses
// again; a kept or refused one completes at once; an owner that loses
// the player gets the one still owed before the next owner's start.
//
// The mark is taken before the play state changes: until the start's own
// mark, a late report of the media played before (the previous owner's)
// would otherwise count as this start's and raise its start events.
int PlaybackController::StartPlayback()
{
    m_PlaybackMark = Api().LastQueuedReport();
    const int previous = m_PlayState;
    m_IsLiveStream = false;
    m_PlayState = PLAY_STATE_PLAYING;
    return RestoreRequestIfRefused(StartOrKeepStart(), PLAY_STATE_PLAYING, previous);
}

// A live stream was stopped by the pause, so it starts again from its URL
// and stays live.
int PlaybackController::ContinuePlayback()
{
    bool live = false;
    IsLiveStream(live);
    m_PlayState = PLAY_STATE_PLAYING;
    const int result = live ? RestartLiveStream() : KeepIfBusy(Api().Resume());
    return RestoreRequestIfRefused(result, PLAY_STATE_PLAYING, PLAY_STATE_PAUSED);
}

// A pause kept while the player was busy (seeking, say) has not stopped
// the stream yet: the player refuses the start because it still plays
// it, and its reports, a seek's end among them, stay this playback's.
int PlaybackController::RestartLiveStream()
{
    const unsigned long mark = m_PlaybackMark;
    const int result = StartOrKeepStart();
    if (!IsBusy(result, false)) {
        return result;
    }
    m_PlaybackMark = mark;
    return STB_OK;
}

// Only a request set by this command goes back: a Stop or another
// command meanwhile stays.
int PlaybackController::RestoreRequestIfRefused(int result, int requested, int previous)
{
    if (result != STB_OK && result != STB_TIMEOUT) {
        m_PlayState.compare_exchange_strong(requested, previous);
    }
    return result;
}

// The adapter starts only a stopped player: one still closing the media
// before gets the start when it reports "stopped". A player that stopped
// before its report came takes the start now, and the start kept for it
// is done.
int PlaybackController::StartOrKeepStart()
{
    const int result = PlayUrl();
    if (!IsBusy(result, true)) {
        if (result == STB_OK || result == STB_TIMEOUT) {
            m_StartKept = false;
        }
        return result;
    }
    m_StartRefusedSinceMs = 0;
    m_StartKept = true;
    return STB_OK;
}

int PlaybackController::KeepIfBusy(int result)
{
    return IsBusy(result, false) ? STB_OK : result;
}

// Whether the adapter refused a command only because the player is busy:
// closing the media, or, for a resume, a pause or a stop, still starting,
// buffering or seeking (a resume also finds a player that is playing
// already, its pause never having reached it), or stopped with a start
// kept. A start finds anything but a closing player refused, as another
// media of the player would be.
bool PlaybackController::IsBusy(int result, bool starting)
{
    if (result != STB_INVALID_STATE) {
        return false;
    }
    vornstbapi_playbackState state = UNREAD_STATE;
    if (Api().GetPlaybackState(&state) != STB_OK) {
        return false;
    }
    switch (state) {
    case VORNSTBAPI_STATE_FINISHED:
    case VORNSTBAPI_STATE_DEINITIALIZING:
        return true;
    case VORNSTBAPI_STATE_INITIALIZING:
    case VORNSTBAPI_STATE_BUFFERING:
    case VORNSTBAPI_STATE_SEEKING:
    case VORNSTBAPI_STATE_PLAYING:
        return !starting;
    case VORNSTBAPI_STATE_STOPPED:
        return !starting && m_StartKept;
    default:
        return false;
    }
}

// The reports queued so far are about the media before this start.
int PlaybackController::PlayUrl()
{
    m_PlaybackMark = Api().LastQueuedReport();
    return Api().Play(PlaybackUrl().c_str());
}

// Taken with m_PlayMutex, so that it never overlaps a Play. A Stop that
// cleared m_StartKept and then sees m_KeptStartUnderWay waits for that
// start and then stops it; one that does not see it finds no start under
// way, nor one to come: the flag is raised before m_StartKept is taken.
void PlaybackController::StartIfKept()
{
    MutexLocker lock(&m_PlayMutex);
    m_KeptStartUnderWay = true;
    if (m_StartKept.exchange(false)) {
        StartKeptStart();
    }
    m_KeptStartUnderWay = false;
}

void PlaybackController::StartKeptStart()
{
    const int result = PlayUrl();
    if (result == STB_OK || result == STB_TIMEOUT) {
        return;
    }
    const long long now = NowMs();
    if (result == STB_INVALID_STATE) {
        if (m_StartRefusedSinceMs == 0) {
            m_StartRefusedSinceMs = now;
        }
        if (now - m_StartRefusedSinceMs < KEPT_REQUEST_BOUND_MS) {
            m_StartKept = true;
            return;
        }
    }
    Log::Error(REACTION_SIGNATURE, ": gave up the browser's request to play '%s': the player would not start it (%d)",
        PlaybackUrl().c_str(), result);
    m_PlayState = PLAY_STATE_ENDED;
}

bool PlaybackController::Pause()
{
    Log::Verbose("virtual bool PlaybackController::Pause()", ": ");
    switch (m_PlayState.load()) {
    case PLAY_STATE_PAUSED:
        return true;
    case PLAY_STATE_PLAYING: {
        bool live = false;
        IsLiveStream(live);
        m_PlayState = PLAY_STATE_PAUSED;
        const int result = KeepIfBusy(live ? StopLiveStream() : PausePlayer());
        return RestoreRequestIfRefused(result, PLAY_STATE_PAUSED, PLAY_STATE_PLAYING) == STB_OK;
    }
    default:
        return false;
    }
}

// A pause right after the first "playing" can reach the player before the
// dispatch thread has asked whether the media is live. The player's "the
// media cannot do that" then answers the question, and a live stream is
// stopped as every later pause of it would be.
int PlaybackController::PausePlayer()
{
    const int paused = Api().Pause();
    if (paused != STB_LIB_ERROR_1001) {
        return paused;
    }
    DetectLiveStream();
    return m_IsLiveStream ? StopLiveStream() : paused;
}

// The pause of a live stream: a seek still under way ends with the
// stream, and completes.
int PlaybackController::StopLiveStream()
{
    const int result = Api().Stop();
    if (result == STB_OK) {
        CompleteSupersededSeek();
    }
    return result;
}

// The adapter refuses to stop in some states and waits in others, so the
// stop is repeated until the player reports "stopped", within the budget.
// A stopped playback owes no seek any more.
bool PlaybackController::Stop()
{
    Log::Verbose("virtual bool PlaybackController::Stop()", ": ");
    m_PlaybackStarted = false;
    m_Duration = 0.0;
    m_PlaybackRate = 1.0;
    m_PlayState = PLAY_STATE_IDLE;
    m_PositionPending = false;
    m_SeekCompletePending = false;
    m_StartKept = false;
    if (m_KeptStartUnderWay) {
        MutexLocker waitForTheKeptStart(&m_PlayMutex);
    }
    for (int spent = 0;;) {
        const int result = Api().Stop();
        SystemTime::Sleep(STOP_RETRY_INTERVAL_US);
        vornstbapi_playbackState state = UNREAD_STATE;
        if (Api().GetPlaybackState(&state) != STB_OK) {
            return false;
        }
        if (state == VORNSTBAPI_STATE_STOPPED) {
            return true;
        }
        spent += result == STB_TIMEOUT ? TIMED_OUT_STOP_COST : 1;
        if (spent >= STOP_BUDGET) {
            return false;
        }
    }
}

// A position that is not a number or beyond the player's int seconds is
// refused like a negative one: it could not be converted to whole seconds.
// After the end the media is started again and the position kept for it.
bool PlaybackController::SetPosition(double seconds)
{
    Log::Verbose("virtual bool PlaybackController::SetPosition(double)", ": %f", seconds);
    if (!(seconds >= 0.0 && seconds < POSITION_LIMIT)) {
        return false;
    }
    if (m_PlayState == PLAY_STATE_ENDED) {
        KeepPosition(seconds);
        Notify(EVENT_SEEK_COMPLETE);
        Play();
        return true;
    }
    return SetPositionImpl(seconds);
}

// When "seek complete" comes, one per seek the browser asks for:
// - a seek the player takes now completes at the first "playing" or
//   "paused" that it reports after it was seeking (or buffering) for it (a
//   "playing" it made before it took the seek says nothing about the
//   seek); an owner that loses the player meanwhile gets it at once;
// - a seek the player cannot take now (it is paused, still starting,
//   still seeking an earlier position, or the media ended) is kept, and
//   completes at once, as a refused one does; the player goes to the
//   latest kept position at its next "playing", which raises no second
//   "seek complete";
// - a seek the player refuses for good completes at once, and so does an
//   earlier seek that a newly accepted one supersedes.
// Until the player has been sent a kept position, that position is
// reported.
bool PlaybackController::SetPositionImpl(double seconds)
{
    // A player may report its first move for the seek before the call
    // returns.
    const unsigned long mark = Api().LastQueuedReport();
    const int result = Api().SetPositionInSeconds(WholeSeconds(seconds));
    if (result == STB_OK) {
        CompleteSupersededSeek();
        m_PendingPosition = seconds;
        m_PositionPending = false;
        m_SeekMark = mark;
        m_SeekUnderway = false;
        m_SeekCompletePending = true;
        return true;
    }
    if (result == STB_INVALID_STATE) {
        KeepPosition(seconds);
    } else {
        m_PositionPending = false;
    }
    Notify(EVENT_SEEK_COMPLETE);
    return true;
}

// Nothing of a playback is to be kept before it starts, and a start
// begins the media at its beginning: a position in its first second then
// needs no seek.
void PlaybackController::KeepPosition(double seconds)
{
    const int state = m_PlayState;
    const bool startsThere = (state == PLAY_STATE_IDLE || state == PLAY_STATE_ENDED) && seconds < 1.0;
    m_PendingPosition = seconds;
    m_PositionPending = !startsThere;
}

// A player that still cannot seek keeps the position for its next
// "playing"; one that refuses it for good has already had its
// "seek complete".
void PlaybackController::ApplyKeptPosition()
{
    if (!m_PositionPending.exchange(false)) {
        return;
    }
    if (Api().SetPositionInSeconds(WholeSeconds(m_PendingPosition)) == STB_INVALID_STATE) {
        m_PositionPending = true;
    }
}

// The player may deliver a report some time after it made it, so a
// report queued after the seek was accepted can still be older than the
// seek. The seek is under way once a report queued from the seek's call
// on shows the player seeking or buffering; the "playing" or "paused"
// after that tells that it got there.
void PlaybackController::NoteSeekUnderway(vornstbapi_playbackState previous, vornstbapi_playbackState next)
{
    // Some players only buffer for a seek and never report "seeking".
    const bool seeking = previous == VORNSTBAPI_STATE_SEEKING || next == VORNSTBAPI_STATE_SEEKING
        || next == VORNSTBAPI_STATE_BUFFERING;
    if (seeking && m_SeekCompletePending && IsMadeAfter(m_SeekMark)) {
        m_SeekUnderway = true;
    }
}

// The player only takes a seek while playing: one it was sent before is
// done with, and completes now.
void PlaybackController::CompleteSupersededSeek()
{
    if (m_SeekCompletePending.exchange(false)) {
        Notify(EVENT_SEEK_COMPLETE);
    }
}

// The owner is about to lose the player: the seek it still waits for
// completes now, while its handler is registered.
void PlaybackController::CompleteOwedSeek()
{
    CompleteSupersededSeek();
}

void PlaybackController::CompleteSeek()
{
    if (m_SeekUnderway && m_SeekCompletePending.exchange(false)) {
        Notify(EVENT_SEEK_COMPLETE);
    }
}

bool PlaybackController::GetPosition(double& seconds)
{
    if (m_PositionPending) {
        seconds = m_PendingPosition;
        return true;
    }
    seconds = 0.0;
    int position = 0;
    if (Api().GetPositionInSeconds(&position) == STB_OK) {
        seconds = position;
    }
    return true;
}

bool PlaybackController::GetDuration(double& seconds)
{
    const double cached = m_Duration;
    if (cached != 0.0) {
        seconds = cached;
        return true;
    }
    int length = 0;
    if (Api().GetLengthInSeconds(&length) != STB_OK || length == 0) {
        seconds = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    seconds = length;
    m_Duration = length;
    return true;
}

// Stored whatever it is, so that a refused volume is tried again (and
// refused again) at the next start.
bool PlaybackController::SetVolume(double volume)
{
    Log::Verbose("virtual bool PlaybackController::SetVolume(double)", ": %f", volume);
    m_Volume = volume;
    return SetVolumeImpl(volume);
}

bool PlaybackController::SetVolumeImpl(double volume)
{
    Log::Verbose("bool PlaybackController::SetVolumeImpl(double)", ": %f", volume);
    if (!(volume >= 0.0 && volume <= MAX_VOLUME)) {
        return false;
    }
    return Api().SetVolume(static_cast<int>(volume * 100.0)) == STB_OK;
}

// The rate goes on in every player state that can be read; a player that
// is not ready refuses it and the start applies it again.
bool PlaybackController::SetPlaybackRate(double rate)
{
    Log::Verbose("virtual bool PlaybackController::SetPlaybackRate(double)", ": %f", rate);
    bool active = false;
    if (!IsPlaybackActive(active)) {
        return false;
    }
    if (!(rate >= -MAX_RATE && rate <= MAX_RATE)) {
        return false;
    }
    m_PlaybackRate = rate;
    return SetPlaybackRateImpl(rate);
}

bool PlaybackController::SetPlaybackRateImpl(double rate)
{
    return Api().SetSpeed(static_cast<int>(rate * 256.0)) == STB_OK;
}

bool PlaybackController::IsPlaybackActive(bool& active)
{
    vornstbapi_playbackState state = UNREAD_STATE;
    if (Api().GetPlaybackState(&state) != STB_OK) {
        return false;
    }
    active = IsPlaybackActiveImpl(state);
    return true;
}

bool PlaybackController::IsPlaybackActiveImpl(vornstbapi_playbackState state)
{
    switch (state) {
    case VORNSTBAPI_STATE_INITIALIZING:
    case VORNSTBAPI_STATE_PLAYING:
    case VORNSTBAPI_STATE_PAUSED:
    case VORNSTBAPI_STATE_SEEKING:
    case VORNSTBAPI_STATE_BUFFERING:
        return true;
    default:
        return false;
    }
}

bool PlaybackController::IsLiveStream(bool& live)
{
    Log::Verbose("bool PlaybackController::IsLiveStream(bool&)", ": ");
    live = m_IsLiveStream;
    return true;
}

// Media that the player cannot pause is taken for a live stream.
void PlaybackController::DetectLiveStream()
{
    Log::Verbose("void PlaybackController::DetectLiveStream()", ": ");
    int canPause = 0;
    if (Api().CanPause(&canPause) == STB_OK) {
        m_IsLiveStream = canPause == 0;
    }
}

bool PlaybackController::SetPlaybackWindow(OVB_Rect& first, OVB_Rect& second)
{
    Log::Verbose("virtual bool PlaybackController::SetPlaybackWindow(OVB_Rect&, OVB_Rect&)",
        ": %d/%d/%d/%d %d/%d/%d/%d", first.x, first.y, first.width, first.height, second.x, second.y, second.width,
        second.height);
    StoreWindow(first, second);
    vornstbapi_playbackState state = UNREAD_STATE;
    if (Api().GetPlaybackState(&state) != STB_OK) {
        return false;
    }
    switch (state) {
    case VORNSTBAPI_STATE_PLAYING:
    case VORNSTBAPI_STATE_PAUSED:
    case VORNSTBAPI_STATE_SEEKING:
    case VORNSTBAPI_STATE_BUFFERING:
        return SetPlaybackWindowImpl(first, second);
    default:
        // Applied when the player moves from initializing to buffering.
        return false;
    }
}

// The clip rectangle is the window itself, so the whole video shows and
// nothing is cropped: the browser's second rectangle has no meaning the
// player could rely on and is only logged.
bool PlaybackController::SetPlaybackWindowImpl(OVB_Rect first, OVB_Rect second)
{
    Log::Verbose("bool PlaybackController::SetPlaybackWindowImpl(OVB_Rect, OVB_Rect)", ": %d/%d/%d/%d %d/%d/%d/%d",
        first.x, first.y, first.width, first.height, second.x, second.y, second.width, second.height);
    if (Api().SetWindowRect(first.x, first.y, first.width, first.height) != STB_OK) {
        return false;
    }
    return Api().SetClipRect(first.x, first.y, first.width, first.height) == STB_OK;
}

void PlaybackController::StoreWindow(const OVB_Rect& first, const OVB_Rect& second)
{
    MutexLocker lock(&m_WindowMutex);
    m_FirstRect = first;
    m_SecondRect = second;
}

void PlaybackController::RegisterPlaybackEventHandler(PlaybackEventHandler handler, void* user)
{
    Log::Verbose("virtual void PlaybackController::RegisterPlaybackEventHandler(void (*)(IPlaybackController::"
                 "PlaybackEvents&, void*), void*)",
        ": %p %p", reinterpret_cast<void*>(handler), user);
    MutexLocker lock(&m_HandlerMutex);
    m_EventHandler = handler;
    m_EventUserData = handler != nullptr ? user : nullptr;
}

void PlaybackController::Notify(PlaybackEvents event)
{
    Log::Verbose("void PlaybackController::Notify(IPlaybackController::PlaybackEvents)", ": '%s'",
        PlaybackEventString(event));
    MutexLocker lock(&m_HandlerMutex);
    if (m_EventHandler != nullptr) {
        m_EventHandler(event, m_EventUserData);
    }
}

// A report that arrives while the controller is still being constructed
// concerns no playback of it yet and is dropped rather than making
// GetInstance create a second controller.
void PlaybackController::VornEventCallback(vornstbapi_playbackState previous, vornstbapi_playbackState next,
    vornstbapi_playbackEvent event)
{
    if (m_UnderConstruction) {
        return;
    }
    PlaybackController* controller = dynamic_cast<PlaybackController*>(GetInstance());
    if (controller == nullptr) {
        return;
    }
    controller->PlaybackEventCallback(previous, next, event);
}

void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState previous, vornstbapi_playbackState next,
    vornstbapi_playbackEvent event)
{
    Log::Verbose("void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, "
                 "vornstbapi_playbackState, vornstbapi_playbackEvent)",
        ": '%s' '%s' '%s'", VornPlaybackStateString(previous), VornPlaybackStateString(next),
        VornPlaybackEventString(event));
    if (IsErrorEvent(event)) {
        Log::Error(REACTION_SIGNATURE, ": player reported '%s' for '%s'", VornPlaybackEventString(event),
            PlaybackUrl().c_str());
    }
    if (event == VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED) {
        ReadLength();
    }
    NoteSeekUnderway(previous, next);
    switch (next) {
    case VORNSTBAPI_STATE_BUFFERING:
        if (previous == VORNSTBAPI_STATE_INITIALIZING) {
            ApplyRememberedSettings();
        }
        break;
    case VORNSTBAPI_STATE_PLAYING:
        if (IsOfCurrentPlayback()) {
            ReactToPlaying();
        }
        break;
    case VORNSTBAPI_STATE_PAUSED:
        CompleteSeek();
        if (m_PlayState == PLAY_STATE_PLAYING) {
            Api().Resume();
        }
        break;
    case VORNSTBAPI_STATE_DEINITIALIZING:
        if (IsOfCurrentPlayback() && !m_StartKept) {
            ReactToDeinitializing(event);
        }
        break;
    case VORNSTBAPI_STATE_STOPPED:
        StartIfKept();
        break;
    default:
        break;
    }
}

// The player gives a length only while playing, paused or seeking; in any
// other state the variable stays 0 and nothing changes.
void PlaybackController::ReadLength()
{
    int length = 0;
    Api().GetLengthInSeconds(&length);
    if (length != 0) {
        m_Duration = length;
    }
}

// The player takes window, rate and volume only once it is ready; the
// results are not looked at, a refusal is neither retried nor reported.
void PlaybackController::ApplyRememberedSettings()
{
    OVB_Rect first;
    OVB_Rect second;
    {
        MutexLocker lock(&m_WindowMutex);
        first = m_FirstRect;
        second = m_SecondRect;
    }
    SetPlaybackWindowImpl(first, second);
    SetPlaybackRateImpl(m_PlaybackRate);
    SetVolumeImpl(m_Volume);
}

// The flags are tested and changed in one step (exchange): the browser's
// thread may meanwhile stop the player (clearing m_PlaybackStarted for the
// next owner) or seek, and neither may be undone by this reaction. A seek
// owed before this report is completed before a kept position is sent,
// since this report cannot tell that the player got there.
void PlaybackController::ReactToPlaying()
{
    if (!m_PlaybackStarted.exchange(true)) {
        Notify(EVENT_VIDEO_RESIZE);
        Notify(EVENT_DURATION_CHANGE);
        Notify(EVENT_SEEK_COMPLETE);
        DetectLiveStream();
    }
    CompleteSeek();
    ApplyKeptPosition();
    if (m_PlayState == PLAY_STATE_PAUSED) {
        PauseAsAsked();
    }
}

// A live stream cannot pause: its pause is a stop. The player's refusal
// tells of a live stream whose pausability could not be read at its start.
void PlaybackController::PauseAsAsked()
{
    if (m_IsLiveStream) {
        StopLiveStream();
    } else {
        PausePlayer();
    }
}

// An end by "external action" keeps m_PlaybackStarted, so the next start
// raises none of the start events and the live flag is not asked again.
// The deinitialisation by "external action" of a paused live stream is
// the pause's own stop: the stream stays paused, and the next Play starts
// it again and keeps it live.
void PlaybackController::ReactToDeinitializing(vornstbapi_playbackEvent event)
{
    if (event == VORNSTBAPI_EVENT_EXTERNAL_ACTION && m_PlayState == PLAY_STATE_PAUSED && m_IsLiveStream) {
        return;
    }
    m_PlayState = PLAY_STATE_ENDED;
    if (event == VORNSTBAPI_EVENT_EXTERNAL_ACTION) {
        return;
    }
    m_PlaybackStarted = false;
    Notify(EVENT_PLAYBACK_END);
}

// A report handed over outside the adapter's queue counts as made now.
bool PlaybackController::IsMadeAfter(unsigned long mark) const
{
    const unsigned long report = Api().ReportInDelivery();
    return report == 0 || report > mark;
}

// A "playing" or "deinitializing" that comes while the controller is
// stopped, or that the player reported before the current media was
// started, is about a playback that is over: the stop's own
// deinitialisation, a start or a resume of the previous owner's media
// still queued. It neither starts nor ends the current playback.
bool PlaybackController::IsOfCurrentPlayback() const
{
    return m_PlayState != PLAY_STATE_IDLE && IsMadeAfter(m_PlaybackMark);
}

const char* PlaybackController::VornPlaybackStateString(vornstbapi_playbackState state)
{
    return NameTable::NameOf(STATE_NAMES, state);
}

const char* PlaybackController::VornPlaybackEventString(vornstbapi_playbackEvent event)
{
    return NameTable::NameOf(EVENT_NAMES, event);
}
