// SPDX-License-Identifier: MIT
// The plug-in's face towards the browser: the four exported functions and
// the seventeen functions of the backend table. The table functions are
// thin: each finds the element's PluginInstance through its handle and
// forwards. The browser calls all of them on its own thread, and none of
// them from inside its notify_event (RefusedInsideNotification).

#include <string.h>

#include <string>

#include "backend/PluginInstance.h"
#include "ovb_backend.h"
#include "playback/PlaybackController.h"
#include "playback/PlaybackControllerProxy.h"
#include "stb/VornStbApi.h"
#include "support/Log.h"
#include "support/LogSettings.h"

#define VIDEOBACKEND_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A copy of the browser's record: instances point here, never at the
// browser's own record.
BrowserVideoFuncs g_browser_video_funcs;

const char* const g_supported_mimetypes = "video/avi;video/mpg;video/mpeg;video/mp4;audio/mp3";

// Without its newline: a %s argument prints control characters escaped.
const char* const g_argument_banner = "*****************************************************************";

const int BACKEND_MAJOR_VERSION = 1;
const int BACKEND_MINOR_VERSION = 3;

// The first four types match any type that begins with them; the last one
// must be given exactly.
bool SupportedMimetype(const char* type)
{
    Log::Debug("bool SupportedMimetype(const char*)", ": '%s'", Log::Printable(type));
    if (type == nullptr) {
        return false;
    }
    const char* segment = g_supported_mimetypes;
    for (const char* end = strchr(segment, ';'); end != nullptr; end = strchr(segment, ';')) {
        if (strncmp(type, segment, static_cast<size_t>(end - segment)) == 0) {
            return true;
        }
        segment = end + 1;
    }
    return strcmp(type, segment) == 0;
}

// A null handle is treated like a handle without an instance.
PluginInstance* g_get_plugin_instance(OVB_t* handle)
{
    PluginInstance* instance = handle != nullptr ? static_cast<PluginInstance*>(handle->plugin_instance) : nullptr;
    if (instance == nullptr) {
        Log::Error("PluginInstance* g_get_plugin_instance(OVB_t*)", ": plugin_instance = NULL");
    }
    return instance;
}

// The browser's notify_event runs on the adapter's dispatch thread with the
// adapter's callback lock, the controller's handler lock and the proxies'
// callback lock held, or on the browser's thread inside g_new and
// g_set_position. A call it makes into the plug-in from there is refused
// with -1 and this line, on either thread: an element command would take
// the proxies' command lock after the dispatch thread's locks, the reverse
// of a hand-over on the browser's thread (a deadlock), and would touch the
// instance's cache and rectangles, which only the browser's thread owns;
// g_destroy and VideoShutdown would free the instance or the controller
// whose delivery is still on the stack, and VideoShutdown would wait for
// the dispatch thread to end on that very thread. Served are the calls that
// take no lock and touch no element: VideoCanPlayType, VideoCanPlayUrl,
// g_zero_outputs and the inert functions.
bool RefusedInsideNotification(const char* signature)
{
    if (!PluginInstance::IsInsideNotification()) {
        return false;
    }
    Log::Error(signature, ": called from inside notify_event");
    return true;
}

// The element's instance for a command, or null when there is none or the
// command is refused.
PluginInstance* CommandInstance(const char* signature, OVB_t* handle)
{
    return RefusedInsideNotification(signature) ? nullptr : g_get_plugin_instance(handle);
}

// The URL is the value of the last argument whose name begins with "url".
// Null arrays count as no arguments; null entries print as "(null)".
std::string FindUrl(const char* signature, int argc, char** argn, char** argv)
{
    std::string url;
    const int count = argn != nullptr && argv != nullptr ? argc : 0;
    for (int index = 0; index < count; ++index) {
        const char* name = Log::Printable(argn[index]);
        const char* value = Log::Printable(argv[index]);
        Log::Debug(signature, ": \t'%s' '%s'", name, value);
        if (argn[index] != nullptr && strncmp(argn[index], "url", 3) == 0) {
            url = argv[index] != nullptr ? argv[index] : "";
        }
        Log::Bare("arg = %s val = %s\n", name, value);
    }
    return url;
}

int g_new(OVB_t* handle, int argc, char** argn, char** argv, int)
{
    static const char* const SIGNATURE = "int g_new(OVB_t*, int, char**, char**, int)";
    Log::Debug(SIGNATURE, ": argc %i, argn argv:", argc);
    Log::Bare("%s\n", g_argument_banner);
    const std::string url = FindUrl(SIGNATURE, argc, argn, argv);
    if (handle == nullptr) {
        Log::Error(SIGNATURE, ": handle == NULL");
        return -1;
    }
    if (RefusedInsideNotification(SIGNATURE)) {
        return -1;
    }
    // A second instance would leave the first one alive and counted, so the
    // count of instances would never return to 0.
    if (handle->plugin_instance != nullptr) {
        Log::Error(SIGNATURE, ": plugin_instance != NULL");
        return -1;
    }
    PluginInstance* instance = PluginInstance::CreatePluginInstance(handle, url, g_browser_video_funcs);
    Log::Debug(SIGNATURE, ": instance %p", static_cast<void*>(instance));
    if (instance == nullptr) {
        return -1;
    }
    handle->plugin_instance = instance;
    return 0;
}

int g_destroy(OVB_t* handle)
{
    static const char* const SIGNATURE = "int g_destroy(OVB_t*)";
    Log::Debug(SIGNATURE, ": instance %p", static_cast<void*>(handle));
    PluginInstance* instance = CommandInstance(SIGNATURE, handle);
    if (instance == nullptr) {
        return -1;
    }
    PluginInstance::DestroyPluginInstance(instance);
    handle->plugin_instance = nullptr;
    return 0;
}

int g_play(OVB_t* handle)
{
    static const char* const SIGNATURE = "int g_play(OVB_t*)";
    Log::Verbose(SIGNATURE, ": ");
    PluginInstance* instance = CommandInstance(SIGNATURE, handle);
    return instance != nullptr ? instance->Play() : -1;
}

int g_pause(OVB_t* handle)
{
    static const char* const SIGNATURE = "int g_pause(OVB_t*)";
    Log::Verbose(SIGNATURE, ": ");
    PluginInstance* instance = CommandInstance(SIGNATURE, handle);
    return instance != nullptr ? instance->Pause() : -1;
}

int g_inert_ok_a(OVB_t*, void*, void*, void*)
{
    return 0;
}

int g_inert_ok_b(OVB_t*, void*, void*)
{
    return 0;
}

int g_get_position(OVB_t* handle, double* seconds)
{
    PluginInstance* instance = CommandInstance("int g_get_position(OVB_t*, double*)", handle);
    return instance != nullptr ? instance->GetPosition(seconds) : -1;
}

int g_set_position(OVB_t* handle, double seconds)
{
    static const char* const SIGNATURE = "int g_set_position(OVB_t*, double)";
    Log::Verbose(SIGNATURE, ": %f", seconds);
    PluginInstance* instance = CommandInstance(SIGNATURE, handle);
    return instance != nullptr ? instance->SetPosition(seconds) : -1;
}

int g_get_duration(OVB_t* handle, double* seconds)
{
    PluginInstance* instance = CommandInstance("int g_get_duration(OVB_t*, double*)", handle);
    return instance != nullptr ? instance->GetDuration(seconds) : -1;
}

// Outputs that the browser passes as null are skipped and make it fail.
int g_zero_outputs(OVB_t*, int32_t* first, int32_t* second, int64_t* third)
{
    if (first != nullptr) {
        *first = 0;
    }
    if (second != nullptr) {
        *second = 0;
    }
    if (third != nullptr) {
        *third = 0;
    }
    return first != nullptr && second != nullptr && third != nullptr ? 0 : -1;
}

int g_set_display_rect(OVB_t* handle, OVB_Rect first, OVB_Rect second, void* context)
{
    PluginInstance* instance = CommandInstance("int g_set_display_rect(OVB_t*, OVB_Rect, OVB_Rect, void*)", handle);
    return instance != nullptr ? instance->SetDisplayRect(first, second, context) : -1;
}

int g_set_volume(OVB_t* handle, double volume)
{
    static const char* const SIGNATURE = "int g_set_volume(OVB_t*, double)";
    Log::Verbose(SIGNATURE, ": %f", volume);
    PluginInstance* instance = CommandInstance(SIGNATURE, handle);
    return instance != nullptr ? instance->SetVolume(volume) : -1;
}

int g_set_playback_rate(OVB_t* handle, double rate)
{
    static const char* const SIGNATURE = "int g_set_playback_rate(OVB_t*, double)";
    Log::Verbose(SIGNATURE, ": %f", rate);
    PluginInstance* instance = CommandInstance(SIGNATURE, handle);
    return instance != nullptr ? instance->SetPlaybackRate(rate) : -1;
}

int g_inert_fail_a(OVB_t*, void*, void*, void*)
{
    return -1;
}

int g_inert_fail_b(OVB_t*, void*, void*, void*)
{
    return -1;
}

int g_inert_fail_c(OVB_t*, void*, void*, void*)
{
    return -1;
}

int g_inert_ok_c(OVB_t*, int64_t)
{
    return 0;
}

// Instances read notify_event on the dispatch thread while events are
// delivered; a browser that initialises again with the same record must not
// have it rewritten under their feet, so only members that differ are set.
void CopyBrowserFuncs(const BrowserVideoFuncs& funcs)
{
    if (g_browser_video_funcs.size != funcs.size) {
        g_browser_video_funcs.size = funcs.size;
    }
    if (g_browser_video_funcs.version != funcs.version) {
        g_browser_video_funcs.version = funcs.version;
    }
    if (g_browser_video_funcs.notify_event != funcs.notify_event) {
        g_browser_video_funcs.notify_event = funcs.notify_event;
    }
}

void FillBackendFuncs(VideoBackendFuncs& funcs)
{
    funcs.version = OVB_INTERFACE_VERSION;
    funcs.size = sizeof(VideoBackendFuncs);
    funcs.new_instance = g_new;
    funcs.destroy = g_destroy;
    funcs.play = g_play;
    funcs.pause = g_pause;
    funcs.inert_ok_a = g_inert_ok_a;
    funcs.inert_ok_b = g_inert_ok_b;
    funcs.get_position = g_get_position;
    funcs.set_position = g_set_position;
    funcs.get_duration = g_get_duration;
    funcs.zero_outputs = g_zero_outputs;
    funcs.set_display_rect = g_set_display_rect;
    funcs.set_volume = g_set_volume;
    funcs.set_playback_rate = g_set_playback_rate;
    funcs.inert_fail_a = g_inert_fail_a;
    funcs.inert_fail_b = g_inert_fail_b;
    funcs.inert_fail_c = g_inert_fail_c;
    funcs.inert_ok_c = g_inert_ok_c;
}

} // namespace

// A browser of another interface version is refused, but the table is
// filled all the same. The results of the colour key and of the controller's
// creation are not looked at: the plug-in starts without them.
VIDEOBACKEND_EXPORT int VideoInitialize(BrowserVideoFuncs* nsTable, VideoBackendFuncs* backendFuncs)
{
    static const char* const SIGNATURE = "int VideoInitialize(BrowserVideoFuncs*, VideoBackendFuncs*)";
    LogSettings::ReadEnvironment();
    Log::Debug(SIGNATURE, ": ");
    if (RefusedInsideNotification(SIGNATURE)) {
        return -1;
    }
    if (nsTable == nullptr || backendFuncs == nullptr) {
        Log::Error(SIGNATURE, ": nsTable or backendFuncs == NULL");
        return -1;
    }
    CopyBrowserFuncs(*nsTable);
    FillBackendFuncs(*backendFuncs);
    Log::Debug(SIGNATURE, ": Version used in browser: %i.%i", nsTable->version >> 8, nsTable->version & 0xFF);
    Log::Debug(SIGNATURE, ": Sizes: %i %i", nsTable->size, backendFuncs->size);
    Log::Debug(SIGNATURE, ": Version used by backend: %i.%i", BACKEND_MAJOR_VERSION, BACKEND_MINOR_VERSION);
    if (nsTable->version != OVB_INTERFACE_VERSION) {
        Log::Error(SIGNATURE, ": Different versions, bailing out");
        return -1;
    }
    VornStbApi* api = VornStbApi::GetInstance();
    if (api != nullptr) {
        api->SetColorKey(8, 8, 16);
    }
    PlaybackController::GetInstance();
    return 0;
}

// An element that still owns the player gives it up first, so that no
// proxy is left pointing at the destroyed controller; it gets a new
// controller when it plays again.
VIDEOBACKEND_EXPORT int VideoShutdown()
{
    static const char* const SIGNATURE = "int VideoShutdown()";
    Log::Debug(SIGNATURE, ": ");
    if (RefusedInsideNotification(SIGNATURE)) {
        return -1;
    }
    PlaybackControllerProxy::ReleaseActiveProxy();
    PlaybackController::Destroy();
    return 0;
}

VIDEOBACKEND_EXPORT int VideoCanPlayType(const char* type, int count, const char** codecs)
{
    static const char* const SIGNATURE = "int VideoCanPlayType(const char*, int, const char**)";
    Log::Info(SIGNATURE, ": type '%s', %d codecs:", Log::Printable(type), count);
    for (int index = 0; codecs != nullptr && index < count; ++index) {
        Log::Info(SIGNATURE, ": \t'%s'", Log::Printable(codecs[index]));
    }
    if (SupportedMimetype(type)) {
        Log::Info(SIGNATURE, ": yes");
        return 0;
    }
    Log::Info(SIGNATURE, ": no");
    return -1;
}

VIDEOBACKEND_EXPORT int VideoCanPlayUrl(const char*)
{
    return 0;
}
