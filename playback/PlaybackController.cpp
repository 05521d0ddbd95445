#include "playback/PlaybackController.h"

#include <limits>
#include <new>

#include "stb/VornResultCodes.h"
#include "stb/VornStbApi.h"
#include "support/Log.h"
#include "support/MutexLocker.h"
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

template <size_t Count>
const char* NameOf(const char* const (&names)[Count], int value)
{
    const unsigned index = static_cast<unsigned>(value);
    return index < Count ? names[index] : "unknown";
}

const double MAX_VOLUME = 100.0;
const double MAX_RATE = 32.0;
// Seeks go to whole seconds that the player takes as an int.
const double POSITION_LIMIT = 2147483648.0;

const useconds_t STOP_RETRY_INTERVAL_US = 100000;
const int STOP_RETRIES = 300;

// Every controller exists only once the adapter does, so the adapter is
// never null here.
VornStbApi& Api()
{
    return *VornStbApi::GetInstance();
}

} // namespace

const OVB_Rect PlaybackController::NULL_RECTANGLE = { 0, 0, 0, 0 };
std::atomic<IPlaybackController*> PlaybackController::m_Instance(NULL);
std::atomic<bool> PlaybackController::m_UnderConstruction(false);

// The constructor registers with the adapter, which may start delivering
// reports before m_Instance holds the new controller; m_UnderConstruction
// keeps VornEventCallback from creating a second one meanwhile.
IPlaybackController* PlaybackController::GetInstance()
{
    IPlaybackController* instance = m_Instance;
    if (instance != NULL) {
        return instance;
    }
    m_UnderConstruction = true;
    instance = VornStbApi::GetInstance() != NULL ? new (std::nothrow) PlaybackController() : NULL;
    m_Instance = instance;
    m_UnderConstruction = false;
    Log::Verbose("static IPlaybackController* PlaybackController::GetInstance()", ": %p",
        static_cast<void*>(instance));
    return instance;
}

// Unregistering first ends the dispatch thread after it has delivered what
// was queued, so no report is being handled when the controller goes.
void PlaybackController::Destroy()
{
    Log::Verbose("static void PlaybackController::Destroy()", ": ");
    IPlaybackController* instance = m_Instance;
    if (instance == NULL) {
        return;
    }
    Api().SetPlaybackEventCallback(NULL);
    Api().Stop();
    delete static_cast<PlaybackController*>(instance);
    m_Instance = NULL;
}

PlaybackController::PlaybackController()
    : m_FirstRect(NULL_RECTANGLE)
    , m_SecondRect(NULL_RECTANGLE)
    , m_Volume(1.0)
    , m_EventHandler(NULL)
    , m_EventUserData(NULL)
    , m_IsLiveStream(false)
    , m_PlaybackStarted(false)
    , m_SeekCompletePending(false)
    , m_PendingPosition(0.0)
    , m_PositionPending(false)
    , m_Duration(0.0)
    , m_PlayState(PLAY_STATE_IDLE)
    , m_PlaybackRate(1.0)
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
    m_PlaybackUrl = url;
}

bool PlaybackController::Play()
{
    static const char* const SIGNATURE = "virtual bool PlaybackController::Play()";
    Log::Verbose(SIGNATURE, ": ");
    MutexLocker lock(&m_PlayMutex);
    Log::Info(SIGNATURE, ": '%s'", m_PlaybackUrl.c_str());
    switch (m_PlayState.load()) {
    case PLAY_STATE_PLAYING:
        return true;
    case PLAY_STATE_PAUSED:
        return ContinuePlayback() == STB_OK;
    default:
        return StartPlayback() == STB_OK;
    }
}

// The play state is set before the adapter is called and stays when the
// call fails: it is what the browser asked for.
int PlaybackController::StartPlayback()
{
    m_IsLiveStream = false;
    m_PlayState = PLAY_STATE_PLAYING;
    return Api().Play(m_PlaybackUrl.c_str());
}

// A live stream was stopped by the pause, so it starts again from its URL.
int PlaybackController::ContinuePlayback()
{
    bool live = false;
    IsLiveStream(live);
    m_PlayState = PLAY_STATE_PLAYING;
    return live ? Api().Play(m_PlaybackUrl.c_str()) : Api().Resume();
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
        return (live ? Api().Stop() : Api().Pause()) == STB_OK;
    }
    default:
        return false;
    }
}

// The adapter refuses to stop in some states and waits in others, so the
// stop is repeated until the player reports "stopped": 301 attempts at most.
bool PlaybackController::Stop()
{
    Log::Verbose("virtual bool PlaybackController::Stop()", ": ");
    m_PlaybackStarted = false;
    m_Duration = 0.0;
    m_PlaybackRate = 1.0;
    m_PlayState = PLAY_STATE_IDLE;
    for (int attempt = 0;; ++attempt) {
        Api().Stop();
        SystemTime::Sleep(STOP_RETRY_INTERVAL_US);
        vornstbapi_playbackState state = UNREAD_STATE;
        if (Api().GetPlaybackState(&state) != STB_OK) {
            return false;
        }
        if (state == VORNSTBAPI_STATE_STOPPED) {
            return true;
        }
        if (attempt >= STOP_RETRIES) {
            return false;
        }
    }
}

// A position that is not a number or beyond the player's int seconds is
// refused like a negative one: it could not be converted to whole seconds.
bool PlaybackController::SetPosition(double seconds)
{
    Log::Verbose("virtual bool PlaybackController::SetPosition(double)", ": %f", seconds);
    if (!(seconds >= 0.0 && seconds < POSITION_LIMIT)) {
        return false;
    }
    if (m_PlayState == PLAY_STATE_ENDED) {
        m_PendingPosition = seconds;
        m_PositionPending = true;
        Play();
        return true;
    }
    return SetPositionImpl(seconds);
}

// The player seeks only while playing; a refused seek is reported as done
// at once so that the browser does not wait for it.
bool PlaybackController::SetPositionImpl(double seconds)
{
    int wholeSeconds = static_cast<int>(seconds);
    if (wholeSeconds == 0) {
        wholeSeconds = 1;
    }
    if (Api().SetPositionInSeconds(wholeSeconds) != STB_OK) {
        Notify(EVENT_SEEK_COMPLETE);
        m_SeekCompletePending = false;
    } else {
        m_SeekCompletePending = true;
    }
    return true;
}

bool PlaybackController::GetPosition(double& seconds)
{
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
        ": %d/%d/%d/%d %d/%d/%d/%d", first.x, first.y, first.width, first.height, second.x, second.y,
        second.width, second.height);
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
    m_EventUserData = handler != NULL ? user : NULL;
}

void PlaybackController::Notify(PlaybackEvents event)
{
    Log::Verbose("void PlaybackController::Notify(IPlaybackController::PlaybackEvents)", ": '%s'",
        PlaybackEventString(event));
    MutexLocker lock(&m_HandlerMutex);
    if (m_EventHandler != NULL) {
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
    if (controller == NULL) {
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
    if (event == VORNSTBAPI_EVENT_MEDIA_DESCRIPTION_CHANGED) {
        ReadLength();
    }
    switch (next) {
    case VORNSTBAPI_STATE_BUFFERING:
        if (previous == VORNSTBAPI_STATE_INITIALIZING) {
            ApplyRememberedSettings();
        }
        break;
    case VORNSTBAPI_STATE_PLAYING:
        ReactToPlaying();
        break;
    case VORNSTBAPI_STATE_PAUSED:
        if (m_PlayState == PLAY_STATE_PLAYING) {
            Api().Resume();
        }
        break;
    case VORNSTBAPI_STATE_DEINITIALIZING:
        ReactToDeinitializing(event);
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
// next owner) or seek, and neither may be undone by this reaction.
void PlaybackController::ReactToPlaying()
{
    if (!m_PlaybackStarted.exchange(true)) {
        Notify(EVENT_VIDEO_RESIZE);
        Notify(EVENT_DURATION_CHANGE);
        Notify(EVENT_SEEK_COMPLETE);
        DetectLiveStream();
    }
    if (m_PositionPending.exchange(false)) {
        SetPositionImpl(m_PendingPosition);
    }
    if (m_SeekCompletePending.exchange(false)) {
        Notify(EVENT_SEEK_COMPLETE);
    }
    if (m_PlayState == PLAY_STATE_PAUSED) {
        Api().Pause();
    }
}

// An end by "external action" keeps m_PlaybackStarted, so the next start
// raises none of the start events and the live flag is not asked again.
void PlaybackController::ReactToDeinitializing(vornstbapi_playbackEvent event)
{
    m_PlayState = PLAY_STATE_ENDED;
    if (event == VORNSTBAPI_EVENT_EXTERNAL_ACTION) {
        return;
    }
    m_PlaybackStarted = false;
    Notify(EVENT_PLAYBACK_END);
}

const char* PlaybackController::VornPlaybackStateString(vornstbapi_playbackState state)
{
    return NameOf(STATE_NAMES, state);
}

const char* PlaybackController::VornPlaybackEventString(vornstbapi_playbackEvent event)
{
    return NameOf(EVENT_NAMES, event);
}
