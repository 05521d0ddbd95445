// SPDX-License-Identifier: MIT
// The media the checks play, chosen for the library under test.
//
// - The simulator (it exports vornsim_status, or its file name says
//   vornsim): URLs of its own scheme that describe short clips played ten
//   times faster than real time, so the whole suite takes seconds.
// - The GStreamer player (file name with vorngst): a 20-second Ogg clip that
//   gst-launch-1.0 makes in a temporary folder, played in real time.
// - Any other library: the URLs given with --url.
// URLs given with --url replace the clips of the first two as well; they
// are taken to play in real time.
#ifndef TOOLS_CONFORM_MEDIACATALOG_H
#define TOOLS_CONFORM_MEDIACATALOG_H

#include "GeneratedClip.h"

#include <memory>
#include <string>
#include <vector>

struct Clip {
    std::string url;
    // Whole seconds the clip lasts, 0 when unknown beforehand.
    int lengthSeconds;
};

class MediaCatalog {
public:
    MediaCatalog(const std::string& libraryPath, bool isSimulator, const std::vector<std::string>& urls);

    // "simulator", "GStreamer player" or "player library".
    const std::string& Kind() const
    {
        return m_Kind;
    }
    // Empty when there is nothing to play; Unavailable() says why.
    const std::vector<Clip>& Clips() const
    {
        return m_Clips;
    }
    const std::string& Unavailable() const
    {
        return m_Unavailable;
    }
    // A clip that stays initializing and buffering for a while, for the
    // checks of those states.
    const std::string& SlowStartUrl() const
    {
        return m_SlowStartUrl;
    }
    // A clip that starts quickly, for the open/play/stop cycles.
    const std::string& QuickStartUrl() const
    {
        return m_QuickStartUrl;
    }
    const std::string& UnopenableUrl() const
    {
        return m_UnopenableUrl;
    }
    // Media seconds per real second at normal speed.
    double Pace() const
    {
        return m_Pace;
    }

private:
    void UseSimulator();
    void UseGstreamer();
    void UseGiven(const std::vector<std::string>& urls);

    std::string m_Kind;
    std::vector<Clip> m_Clips;
    std::string m_Unavailable;
    std::string m_SlowStartUrl;
    std::string m_QuickStartUrl;
    std::string m_UnopenableUrl;
    double m_Pace = 1.0;
    std::unique_ptr<GeneratedClip> m_Generated;
};

#endif
