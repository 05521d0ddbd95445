// SPDX-License-Identifier: MIT
#include "backend/PluginInstance.h"

#include <limits.h>

#include <new>
#include <utility>

#include "playback/PlaybackController.h"
#include "stb/VornResultCodes.h"
#include "stb/VornStbApi.h"
#include "support/CallCounter.h"
#include "support/Log.h"
#include "support/NameTable.h"

namespace {

const long long CALL_COUNTER_INTERVAL_MS = 10000;

const char* const EVENT_TYPE_NAMES[] = {
    "progress",
    "stalled",
    "error",
    "idle",
    "duration change",
    "video resize",
    "decode error",
    "playback end",
    "need data",
    "force pause",
    "seek complete",
};

// The browser events that the controller's playback events 0 to 9 become;
// "need data" is never sent.
const OVB_EventType BROWSER_EVENTS[] = {
    OVB_EVENT_PROGRESS,
    OVB_EVENT_STALLED,
    OVB_EVENT_ERROR,
    OVB_EVENT_IDLE,
    OVB_EVENT_DURATION_CHANGE,
    OVB_EVENT_VIDEO_RESIZE,
    OVB_EVENT_DECODE_ERROR,
    OVB_EVENT_PLAYBACK_END,
    OVB_EVENT_FORCE_PAUSE,
    OVB_EVENT_SEEK_COMPLETE,
};

const unsigned BROWSER_EVENT_COUNT = sizeof(BROWSER_EVENTS) / sizeof(BROWSER_EVENTS[0]);

struct ScreenSize {
    int m_Width;
    int m_Height;
};

// By the adapter's screen-size codes 1 to 4; code 0 follows the video mode.
const ScreenSize SCREEN_SIZES[] = { { 720, 480 }, { 720, 576 }, { 1280, 720 }, { 1920, 1080 } };
const unsigned SCREEN_SIZE_COUNT = sizeof(SCREEN_SIZES) / sizeof(SCREEN_SIZES[0]);
const unsigned SCREEN_SIZE_FROM_VIDEO = 0;

// By the adapter's video-mode codes 0 to 11.
const ScreenSize VIDEO_MODE_SIZES[] = { { 720, 480 }, { 720, 480 }, { 720, 576 }, { 720, 576 }, { 1280, 720 },
    { 1280, 720 }, { 1920, 1080 }, { 1920, 1080 }, { 1920, 1080 }, { 1920, 1080 }, { 1920, 1080 }, { 1920, 1080 } };
const unsigned VIDEO_MODE_COUNT = sizeof(VIDEO_MODE_SIZES) / sizeof(VIDEO_MODE_SIZES[0]);

const OVB_Rect ONE_PIXEL_RECTANGLE = { 0, 0, 1, 1 };

// Without its newline: a %s argument prints control characters escaped.
const char* const BANNER_LINE = "*******************************************************************";

bool LookUpSize(const ScreenSize* sizes, unsigned count, unsigned index, int& width, int& height)
{
    if (index >= count) {
        return false;
    }
    width = sizes[index].m_Width;
    height = sizes[index].m_Height;
    return true;
}

bool LiesOutside(long long low, long long high, int limit)
{
    return low < 0 || low > limit || high < 0 || high > limit;
}

} // namespace

const OVB_Rect PluginInstance::NULL_RECTANGLE = { 0, 0, 0, 0 };
int PluginInstance::m_ReferenceCounter = 0;
thread_local bool PluginInstance::m_InsideNotification = false;

PluginInstance::PluginInstance(OVB_t* handle, std::string url, BrowserVideoFuncs& funcs)
    : m_Url(std::move(url))
    , m_VideoFuncs(&funcs)
    , m_PlaybackController(&m_Proxy)
    , m_FirstRect(NULL_RECTANGLE)
    , m_SecondRect(NULL_RECTANGLE)
    , m_OvbHandle(handle)
    , m_ScreenWidth(0)
    , m_ScreenHeight(0)
    , m_PositionQueries(0)
    , m_CachedPosition(0.0)
{
    Log::Verbose("PluginInstance::PluginInstance(OVB_t*, std::string, BrowserVideoFuncs&)", ": ");
    m_PlaybackController = &m_Proxy;
    m_PlaybackController->RegisterPlaybackEventHandler(PlaybackEventHandler, this);
    GetScreenSize(m_ScreenWidth, m_ScreenHeight);
    DeliverPlaybackEvent(OVB_EVENT_VIDEO_RESIZE);
}

// The proxy is destroyed after this body and gives the player up if this
// element owns it; it stops event delivery before the memory goes.
PluginInstance::~PluginInstance()
{
    Log::Verbose("virtual PluginInstance::~PluginInstance()", ": ");
}

PluginInstance* PluginInstance::CreatePluginInstance(OVB_t* handle, std::string url, BrowserVideoFuncs& funcs)
{
    PluginInstance* instance = new (std::nothrow) PluginInstance(handle, std::move(url), funcs);
    if (instance != nullptr) {
        ++m_ReferenceCounter;
    }
    return instance;
}

// The last element takes the playback controller with it; an element
// created later makes its proxy create a new one when it plays.
void PluginInstance::DestroyPluginInstance(PluginInstance* instance)
{
    if (instance == nullptr) {
        return;
    }
    delete instance;
    if (--m_ReferenceCounter != 0) {
        return;
    }
    PlaybackController::Destroy();
    Log::Bare("%s\n", BANNER_LINE);
    Log::Bare("************** PlaybackController::Destroy() **********************\n");
    Log::Bare("%s\n", BANNER_LINE);
}

int PluginInstance::Play()
{
    Log::Verbose("int PluginInstance::Play()", ": ");
    // So that the next rectangle other than all zeros is sent again.
    m_FirstRect = NULL_RECTANGLE;
    m_SecondRect = NULL_RECTANGLE;
    m_PlaybackController->SetPlaybackUrl(m_Url);
    return m_PlaybackController->Play() ? 0 : -1;
}

int PluginInstance::Pause()
{
    Log::Verbose("int PluginInstance::Pause()", ": ");
    return m_PlaybackController->Pause() ? 0 : -1;
}

// The position read right after the seek refreshes the cache, whatever
// the seek's result.
int PluginInstance::SetPosition(double seconds)
{
    Log::Verbose("int PluginInstance::SetPosition(double)", ": %f", seconds);
    const bool accepted = m_PlaybackController->SetPosition(seconds);
    m_PlaybackController->GetPosition(m_CachedPosition);
    return accepted ? 0 : -1;
}

int PluginInstance::SetVolume(double volume)
{
    Log::Verbose("int PluginInstance::SetVolume(double)", ": %f", volume);
    return m_PlaybackController->SetVolume(volume) ? 0 : -1;
}

int PluginInstance::SetPlaybackRate(double rate)
{
    Log::Verbose("int PluginInstance::SetPlaybackRate(double)", ": %f", rate);
    return m_PlaybackController->SetPlaybackRate(rate) ? 0 : -1;
}

// The browser polls often: only the 1st, 4th, 7th ... query asks the
// controller, the others are answered from the cache.
int PluginInstance::GetPosition(double* seconds)
{
    static CallCounter counter("GetPosition", CALL_COUNTER_INTERVAL_MS);
    counter.log();
    if (seconds == nullptr) {
        return -1;
    }
    const int query = m_PositionQueries;
    m_PositionQueries = NextPositionQuery(query);
    if (query % 3 == 0) {
        m_PlaybackController->GetPosition(m_CachedPosition);
    }
    *seconds = m_CachedPosition;
    return 0;
}

int PluginInstance::GetDuration(double* seconds)
{
    static CallCounter counter("GetDuration", CALL_COUNTER_INTERVAL_MS);
    counter.log();
    if (seconds == nullptr) {
        return -1;
    }
    return m_PlaybackController->GetDuration(*seconds) ? 0 : -1;
}

// Rectangles are fitted to the screen first, and the fitted ones are what
// is compared and stored: a rectangle that keeps lying off the screen is
// sent once as the one-pixel rectangle and then dropped as a repeat.
int PluginInstance::SetDisplayRect(OVB_Rect first, OVB_Rect second, void* context)
{
    FitToScreen(first, second);
    if (IsRectangleEqual(first, m_FirstRect) && IsRectangleEqual(second, m_SecondRect)) {
        return 0;
    }
    Log::Verbose("int PluginInstance::SetDisplayRect(OVB_Rect, OVB_Rect, void*)", ": %d/%d/%d/%d %d/%d/%d/%d %p",
        first.x, first.y, first.width, first.height, second.x, second.y, second.width, second.height, context);
    const bool accepted = m_PlaybackController->SetPlaybackWindow(first, second);
    m_FirstRect = first;
    m_SecondRect = second;
    return accepted ? 0 : -1;
}

void PluginInstance::FitToScreen(OVB_Rect& first, OVB_Rect& second) const
{
    if (first.width > m_ScreenWidth || second.width > m_ScreenWidth || first.height > m_ScreenHeight
        || second.height > m_ScreenHeight) {
        const OVB_Rect fullScreen = { 0, 0, m_ScreenWidth, m_ScreenHeight };
        first = fullScreen;
        second = fullScreen;
    }
    if (LiesOffScreen(first) || LiesOffScreen(second)) {
        first = ONE_PIXEL_RECTANGLE;
        second = ONE_PIXEL_RECTANGLE;
    }
}

// Edges are computed in 64 bits: x + width may pass the int limits. An edge
// on the screen's width or height is still on the screen.
bool PluginInstance::LiesOffScreen(const OVB_Rect& rect) const
{
    const long long right = static_cast<long long>(rect.x) + rect.width;
    const long long bottom = static_cast<long long>(rect.y) + rect.height;
    return LiesOutside(rect.x, right, m_ScreenWidth) || LiesOutside(rect.y, bottom, m_ScreenHeight);
}

// At the int limit the count wraps to the smallest value in the same
// place of the cycle of three, so the every-third-call pattern goes on
// unbroken instead of overflowing.
int PluginInstance::NextPositionQuery(int query)
{
    return query < INT_MAX ? query + 1 : INT_MAX % 3 + 1;
}

bool PluginInstance::IsRectangleEqual(OVB_Rect& first, OVB_Rect& second)
{
    return first.height == second.height && first.width == second.width && first.x == second.x && first.y == second.y;
}

void PluginInstance::PlaybackEventHandler(IPlaybackController::PlaybackEvents& event, void* user)
{
    Log::Verbose("static void PluginInstance::PlaybackEventHandler(IPlaybackController::PlaybackEvents&, void*)",
        ": '%s' %p", IPlaybackController::PlaybackEventString(event), user);
    if (user == nullptr) {
        return;
    }
    static_cast<PluginInstance*>(user)->ProcessPlaybackEvent(event);
}

void PluginInstance::ProcessPlaybackEvent(IPlaybackController::PlaybackEvents& event)
{
    Log::Verbose("void PluginInstance::ProcessPlaybackEvent(IPlaybackController::PlaybackEvents&)", ": '%s'",
        IPlaybackController::PlaybackEventString(event));
    const unsigned index = static_cast<unsigned>(event);
    if (index >= BROWSER_EVENT_COUNT) {
        return;
    }
    DeliverPlaybackEvent(BROWSER_EVENTS[index]);
}

// A browser record without a notify function gets the line but no call.
// Every table call that could deliver again is refused while the flag is
// set, so notifications never nest on a thread.
void PluginInstance::DeliverPlaybackEvent(OVB_EventType type)
{
    Log::Info("void PluginInstance::DeliverPlaybackEvent(OVB_EventType)", ": browser video event '%s'",
        OVB_EventTypeString(type));
    if (m_VideoFuncs == nullptr || m_VideoFuncs->notify_event == nullptr) {
        return;
    }
    OVB_Event event;
    event.type = type;
    event.param = 0;
    m_InsideNotification = true;
    m_VideoFuncs->notify_event(m_OvbHandle, event);
    m_InsideNotification = false;
}

bool PluginInstance::IsInsideNotification()
{
    return m_InsideNotification;
}

const char* PluginInstance::OVB_EventTypeString(OVB_EventType type)
{
    return NameTable::NameOf(EVENT_TYPE_NAMES, type);
}

bool PluginInstance::GetScreenSize(int& width, int& height)
{
    width = 0;
    height = 0;
    VornStbApi* api = VornStbApi::GetInstance();
    int code = 0;
    if (api == nullptr || api->GetScreenSize(&code) != STB_OK) {
        return false;
    }
    // Codes are tested as unsigned numbers, so negative codes fail too.
    const unsigned index = static_cast<unsigned>(code);
    if (index == SCREEN_SIZE_FROM_VIDEO) {
        return GetScreenSizeFromVideo(width, height);
    }
    return LookUpSize(SCREEN_SIZES, SCREEN_SIZE_COUNT, index - 1, width, height);
}

bool PluginInstance::GetScreenSizeFromVideo(int& width, int& height)
{
    width = 0;
    height = 0;
    VornStbApi* api = VornStbApi::GetInstance();
    int mode = 0;
    if (api == nullptr || api->GetVideoMode(&mode) != STB_OK) {
        return false;
    }
    return LookUpSize(VIDEO_MODE_SIZES, VIDEO_MODE_COUNT, static_cast<unsigned>(mode), width, height);
}
