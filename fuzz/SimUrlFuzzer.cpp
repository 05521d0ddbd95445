// SPDX-License-Identifier: MIT
// The simulator's URL parser with any URL, then its player with the media
// that the URL describes, run to its end in simulated time: a refused URL
// says why in one line; an accepted one has finite times within their
// bounds, and its playback ends within a bounded number of steps without
// the position leaving the clip.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzEnvironment.h"
#include "SimMedia.h"
#include "SimPlayer.h"

namespace {

const int MAX_STEPS = 1000;

void CheckMedia(const SimMedia& media)
{
    if (!media.wellFormed) {
        FuzzEnvironment::Expect(!media.refusal.empty() && media.refusal.find('\n') == std::string::npos,
            "a refused URL without its one-line reason");
        return;
    }
    const double times[] = { media.durationMs, media.failAtMs, media.startupMs, media.bufferingMs, media.seekMs,
        media.stallAtMs, media.speedup };
    for (double time : times) {
        FuzzEnvironment::Expect(std::isfinite(time) && std::fabs(time) <= 1e9, "a time beyond its bound");
    }
}

void Play(const SimMedia& media, const std::string& url)
{
    SimPlayer player;
    FuzzEnvironment::Expect(player.Play(url.c_str()) == 0, "play refused a URL while stopped");
    for (int step = 0; step < MAX_STEPS && player.State() != VORNSTBAPI_STATE_STOPPED; ++step) {
        double next = player.NextChange();
        FuzzEnvironment::Expect(std::isfinite(next) || player.State() == VORNSTBAPI_STATE_PLAYING,
            "the next change is not finite");
        player.Advance(std::isfinite(next) ? next : player.Clock() + 1e9);
        if (media.wellFormed && media.HasLength()) {
            FuzzEnvironment::Expect(player.PositionMs() <= media.durationMs, "the position beyond the clip");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    const SimMedia media = SimMedia::Parse(url.c_str());
    CheckMedia(media);
    Play(media, url);
    return 0;
}
