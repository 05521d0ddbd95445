// SPDX-License-Identifier: MIT
// Bytes turned into a run of the browser's requests against a player that
// takes its time (RequestRun): plays, pauses, seeks, volumes, rectangles,
// hand-overs, destroy and new, the end of the media, the player's delays,
// time passing and the dispatch thread delivering, in lock-step and in
// virtual time, so that an input replays exactly. Once the player has
// settled, it must be where the owner last asked it to be, every seek must
// have completed once, no element that lost the player may have heard
// from it, and no call may have held the browser beyond its bound.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "CommandDecoder.h"
#include "DispatchControl.h"
#include "FakePlayer.h"
#include "FuzzEnvironment.h"
#include "RequestRun.h"
#include "StderrCapture.h"
#include "VirtualTime.h"

namespace {

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::StartInput();
    // The timed player makes every move itself: none of the player that
    // follows each transition at once.
    FakePlayer::Get().Reset();
    DispatchControl::WatchPlayer();
    CommandDecoder bytes(data, size);
    RequestRun run(FuzzEnvironment::Time());
    {
        StderrCapture capture;
        run.Run(bytes);
    }
    FuzzEnvironment::RecordTrace(LinesOf(run.Steps()));
    std::string failures;
    for (const std::string& failure : run.Failures()) {
        failures += failure + "\n";
    }
    FuzzEnvironment::Expect(failures.empty(), failures + run.Steps());
    return 0;
}
