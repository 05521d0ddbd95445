// SPDX-License-Identifier: MIT
#include "MediaCatalog.h"

namespace {

// The simulator's clips: ten simulated seconds per real second (its
// speedup key), so a minute of media plays in six seconds.
const double SIMULATOR_PACE = 10.0;
// Has to agree with the duration in the clip's URL below.
const int SIMULATOR_LENGTH = 60;
const char SIMULATOR_CLIP[] = "sim://conform?duration=60&speedup=10";
const char SIMULATOR_SLOW_START[] = "sim://conform-slow-start?duration=60&startup=5000&buffering=3000&speedup=10";
const char SIMULATOR_QUICK_START[] = "sim://conform-cycle?duration=60&startup=50&buffering=50&speedup=10";
const char SIMULATOR_UNOPENABLE[] = "sim://conform-unopenable?fail=open&speedup=10";

const int GENERATED_LENGTH = 20;
// No such file: the open fails whatever the library's formats.
const char UNOPENABLE_FILE[] = "file:///nonexistent/vornconform/no-such-clip.mp4";

// Looks at the file name alone, so a library in a folder called vornsim is not taken for the
// simulator: "/opt/vornsim/libplayer.so" is searched as "libplayer.so".
bool NameContains(const std::string& path, const char* word)
{
    std::string::size_type slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.find(word) != std::string::npos;
}

} // namespace

MediaCatalog::MediaCatalog(const std::string& libraryPath, bool isSimulator, const std::vector<std::string>& urls)
{
    // The flag is tested along with the name, so a simulator under another file name is still
    // recognised.
    if (isSimulator || NameContains(libraryPath, "vornsim"))
        UseSimulator();
    else if (NameContains(libraryPath, "vorngst"))
        UseGstreamer();
    else
        UseGiven(urls);
    if (urls.empty())
        return;
    // The set-up for the kind of library has already run. Given URLs replace its clips, the reason
    // for having none and the pace, while the kind and the unopenable URL stay.
    m_Clips.clear();
    m_Unavailable.clear();
    for (const std::string& url : urls)
        m_Clips.push_back(Clip { url, 0 });
    m_Pace = 1.0;
    // Still empty when the library has no special clips or the clip could not be generated; the
    // first given URL then stands in. The simulator keeps its own.
    if (m_SlowStartUrl.empty())
        m_SlowStartUrl = urls.front();
    if (m_QuickStartUrl.empty())
        m_QuickStartUrl = urls.front();
}

void MediaCatalog::UseSimulator()
{
    m_Kind = "simulator";
    m_Clips.push_back(Clip { SIMULATOR_CLIP, SIMULATOR_LENGTH });
    m_SlowStartUrl = SIMULATOR_SLOW_START;
    m_QuickStartUrl = SIMULATOR_QUICK_START;
    m_UnopenableUrl = SIMULATOR_UNOPENABLE;
    m_Pace = SIMULATOR_PACE;
}

void MediaCatalog::UseGstreamer()
{
    m_Kind = "GStreamer player";
    m_UnopenableUrl = UNOPENABLE_FILE;
    std::string error;
    // The catalog owns the generated clip, because its file is deleted with the object. The URLs
    // handed out below are therefore good only as long as the catalog lives.
    m_Generated = GeneratedClip::Make(GENERATED_LENGTH, error);
    if (!m_Generated) {
        m_Unavailable = error + "; give a clip with --url";
        return;
    }
    m_Clips.push_back(Clip { m_Generated->Url(), GENERATED_LENGTH });
    m_SlowStartUrl = m_Generated->Url();
    m_QuickStartUrl = m_Generated->Url();
}

void MediaCatalog::UseGiven(const std::vector<std::string>& urls)
{
    m_Kind = "player library";
    m_UnopenableUrl = UNOPENABLE_FILE;
    // The URLs themselves are not stored here; the constructor adds them for every kind of
    // library.
    if (urls.empty())
        m_Unavailable = "no media: give the box's clips with --url";
}
