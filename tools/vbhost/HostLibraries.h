// SPDX-License-Identifier: MIT
// The two libraries a browser process holds: the player library, loaded
// first and globally so that it supplies the plug-in's vornstbapi_*
// symbols, and the plug-in with its four exports.
//
// The simulator's own functions (vornsim.h) are looked up but optional, so
// the host also drives a box's real player library. Both libraries stay
// loaded until the process ends, as in a browser: threads that they
// started may still be winding down after VideoShutdown.
#ifndef TOOLS_VBHOST_HOSTLIBRARIES_H
#define TOOLS_VBHOST_HOSTLIBRARIES_H

#include "ovb_backend.h"
#include "vornsim.h"
#include "vornstbapi.h"

#include <string>

class HostLibraries {
public:
    HostLibraries() = default;
    HostLibraries(const HostLibraries&) = delete;
    HostLibraries& operator=(const HostLibraries&) = delete;

    // On failure `error` holds one line naming the library and the cause.
    bool Load(const std::string& playerPath, const std::string& pluginPath, std::string& error);

    VideoInitializeFunc Initialize() const
    {
        return m_Initialize;
    }
    VideoShutdownFunc Shutdown() const
    {
        return m_Shutdown;
    }
    VideoCanPlayTypeFunc CanPlayType() const
    {
        return m_CanPlayType;
    }
    VideoCanPlayUrlFunc CanPlayUrl() const
    {
        return m_CanPlayUrl;
    }

    bool IsSimulator() const
    {
        return m_Status != nullptr;
    }
    bool SimulatorStatus(VornSimStatus& status) const;
    void SetSpeedup(double factor) const;
    // Empty when the URL is fine or the player is not the simulator;
    // otherwise why the simulator refuses it.
    std::string SimulatorRefusal(const std::string& url) const;
    // The simulator's observer of the player's reports; false without one.
    bool SetObserver(vornsim_observer_func observer, void* user) const;
    // The simulator's observer of the plug-in's calls into it; false without one.
    bool SetCallObserver(vornsim_call_observer_func observer, void* user) const;
    // The player's state as the library reports it, or 0 when it does not.
    int PlayerState() const;
    // A function of the player library by name (the replay library's own,
    // vornreplay.h), or null.
    void* PlayerSymbol(const char* name) const;

private:
    void* m_Player = nullptr;
    void* m_Plugin = nullptr;
    VideoInitializeFunc m_Initialize = nullptr;
    VideoShutdownFunc m_Shutdown = nullptr;
    VideoCanPlayTypeFunc m_CanPlayType = nullptr;
    VideoCanPlayUrlFunc m_CanPlayUrl = nullptr;
    vornsim_status_func m_Status = nullptr;
    vornsim_set_speedup_func m_SetSpeedup = nullptr;
    vornsim_set_observer_func m_SetObserver = nullptr;
    vornsim_set_call_observer_func m_SetCallObserver = nullptr;
    vornsim_check_url_func m_CheckUrl = nullptr;
    int (*m_GetPlaybackState)(vornstbapi_playbackState*) = nullptr;
};

#endif
