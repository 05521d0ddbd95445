// SPDX-License-Identifier: MIT
#include "HostLibraries.h"

#include <dlfcn.h>

namespace {

// Opens the player library and the plug-in, keeps their functions as pointers and wraps the
// player's optional ones. Load must succeed before the plug-in's exports are used: it demands all
// four, while a player function that is not found stays null. Each wrapper tests its pointer first
// and otherwise answers with false, an empty string, 0 or no action, so callers need not ask which
// player is loaded.
std::string LastError()
{
    // dlerror also clears the message, so it is read just once per failure.
    const char* error = dlerror();
    return error != nullptr ? error : "unknown error";
}

template <typename Function>
Function Find(void* library, const char* name)
{
    // The cast is unchecked: Function has to match the symbol's real signature.
    return reinterpret_cast<Function>(dlsym(library, name));
}

} // namespace

bool HostLibraries::Load(const std::string& playerPath, const std::string& pluginPath, std::string& error)
{
    // RTLD_NOW makes an unresolved function fail here, with a message, and not at its first call.
    m_Player = dlopen(playerPath.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (m_Player == nullptr) {
        error = "cannot load the player library: " + LastError();
        return false;
    }
    m_Plugin = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_Plugin == nullptr) {
        error = "cannot load the plug-in: " + LastError();
        return false;
    }
    m_Initialize = Find<VideoInitializeFunc>(m_Plugin, "VideoInitialize");
    m_Shutdown = Find<VideoShutdownFunc>(m_Plugin, "VideoShutdown");
    m_CanPlayType = Find<VideoCanPlayTypeFunc>(m_Plugin, "VideoCanPlayType");
    m_CanPlayUrl = Find<VideoCanPlayUrlFunc>(m_Plugin, "VideoCanPlayUrl");
    // Picks the first absent export, in this order, for the message.
    const char* missing = m_Initialize == nullptr ? "VideoInitialize"
        : m_Shutdown == nullptr                   ? "VideoShutdown"
        : m_CanPlayType == nullptr                ? "VideoCanPlayType"
        : m_CanPlayUrl == nullptr                 ? "VideoCanPlayUrl"
                                                  : nullptr;
    if (missing != nullptr) {
        error = "the plug-in " + pluginPath + " does not export " + missing;
        return false;
    }
    m_Status = Find<vornsim_status_func>(m_Player, "vornsim_status");
    m_SetSpeedup = Find<vornsim_set_speedup_func>(m_Player, "vornsim_set_speedup");
    m_CheckUrl = Find<vornsim_check_url_func>(m_Player, "vornsim_check_url");
    m_SetObserver = Find<vornsim_set_observer_func>(m_Player, "vornsim_set_observer");
    m_SetCallObserver = Find<vornsim_set_call_observer_func>(m_Player, "vornsim_set_call_observer");
    m_GetPlaybackState = Find<int (*)(vornstbapi_playbackState*)>(m_Player, "vornstbapi_getPlaybackState");
    return true;
}

bool HostLibraries::SimulatorStatus(VornSimStatus& status) const
{
    return m_Status != nullptr && m_Status(&status) == 0;
}

void HostLibraries::SetSpeedup(double factor) const
{
    if (m_SetSpeedup != nullptr)
        m_SetSpeedup(factor);
}

std::string HostLibraries::SimulatorRefusal(const std::string& url) const
{
    char reason[VORNSIM_URL_SIZE] = "";
    if (m_CheckUrl == nullptr || m_CheckUrl(url.c_str(), reason, sizeof(reason)) == 0)
        return "";
    // A refusal without a reason still needs some text, since an empty result means that the URL
    // is fine.
    return reason[0] != '\0' ? reason : "refused";
}

bool HostLibraries::SetObserver(vornsim_observer_func observer, void* user) const
{
    return m_SetObserver != nullptr && m_SetObserver(observer, user) == 0;
}

bool HostLibraries::SetCallObserver(vornsim_call_observer_func observer, void* user) const
{
    return m_SetCallObserver != nullptr && m_SetCallObserver(observer, user) == 0;
}

int HostLibraries::PlayerState() const
{
    vornstbapi_playbackState state = VORNSTBAPI_STATE_STOPPED;
    if (m_GetPlaybackState == nullptr || m_GetPlaybackState(&state) != 0)
        return 0;
    return state;
}

void* HostLibraries::PlayerSymbol(const char* name) const
{
    // The null test matters: with glibc, dlsym on a null handle searches the whole process and not
    // just this library.
    return m_Player != nullptr ? dlsym(m_Player, name) : nullptr;
}
