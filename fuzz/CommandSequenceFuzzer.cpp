// Bytes turned into a sequence of browser calls on three elements
// (CommandDecoder's vocabulary: g_new, g_destroy, play, pause, seek,
// volume, rate, rectangles, position and duration, VideoInitialize and
// VideoShutdown), player reports, changes of the player's state and
// library functions starting or stopping to fail, all on this one thread,
// while the adapter's dispatch thread reacts to the reports on its own.
// When the bytes run out the browser destroys its elements and shuts the
// backend down, and the run must pass the stress test's verdict: results
// the browser can rely on, no event to an element that is gone or does
// not own the player, every element counted off, and every report that
// reached the plug-in handled or logged as refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "BrowserDriver.h"
#include "CommandDecoder.h"
#include "EventAudit.h"
#include "FakePlayer.h"
#include "FuzzEnvironment.h"
#include "LogTally.h"
#include "PlayerFaults.h"
#include "RunVerdict.h"
#include "StderrCapture.h"

namespace {

const int SLOTS = 3;
// Bounds the time of one input: a stop loop costs up to 301 polls.
const int MOST_STEPS = 128;
// Reports and states stay within what the C++ enumerations can hold.
const int VALUE_RANGE = 16;

enum Step { BROWSER_CALL, BROWSER_CALL_TOO, PLAYER_REPORT, PLAYER_STATE, LIBRARY_FAULT, STEP_KINDS };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::StartInput();
    FuzzEnvironment::Backend();
    FakePlayer& player = FakePlayer::Get();
    CommandDecoder bytes(data, size);
    long long reportsToPlugin = 0;
    LogTally tally;
    EventAudit audit;
    BrowserDriver driver(audit, SLOTS);
    {
        StderrCapture capture;
        for (int step = 0; step < MOST_STEPS && !bytes.Empty(); ++step) {
            switch (bytes.Byte() % STEP_KINDS) {
            case PLAYER_REPORT: {
                const int previous = bytes.Byte() % VALUE_RANGE;
                const int next = bytes.Byte() % VALUE_RANGE;
                reportsToPlugin += player.Report(previous, next, bytes.Byte() % VALUE_RANGE) ? 1 : 0;
                break;
            }
            case PLAYER_STATE:
                player.SetState(bytes.Byte() % VALUE_RANGE);
                break;
            case LIBRARY_FAULT: {
                const uint8_t function = bytes.Byte();
                const uint8_t failure = bytes.Byte();
                player.SetResult(PlayerFaults::Function(function), failure % 8 == 0 ? 0 : PlayerFaults::Failure(failure));
                break;
            }
            default:
                driver.Perform(bytes.Command(SLOTS));
                break;
            }
        }
        driver.Finish();
        tally.AddLines(capture.Lines());
    }
    const RunVerdict verdict(driver, audit, tally, reportsToPlugin);
    FuzzEnvironment::Expect(verdict.Passed(), verdict.Text());
    return 0;
}
