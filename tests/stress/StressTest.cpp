// SPDX-License-Identifier: MIT
// The plug-in under load: random browser commands on one browser thread
// across several elements, random player reports at a high rate from the
// library's thread, and library calls failing at random, for a bounded
// time (VB_STRESS_SECONDS per case, 1.5 by default; VB_STRESS_SEED repeats
// a run's random choices, though not its thread timing).
//
// Virtual time makes the plug-in's 3-second waits and its stop loop cost
// real microseconds, so the run spends its time on the commands. A
// watchdog ends the run if a watched thread makes no progress for 10
// seconds of real time. The checks are RunVerdict's; the figures of each
// run are printed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BrowserDriver.h"
#include "CommandDecoder.h"
#include "EventAudit.h"
#include "FakePlayer.h"
#include "LogTally.h"
#include "PlayerChaos.h"
#include "PlayerScript.h"
#include "RunVerdict.h"
#include "StderrCapture.h"
#include "VirtualTime.h"
#include "Watchdog.h"

namespace {

const double DEFAULT_SECONDS = 1.5;
const std::chrono::seconds WATCHDOG_LIMIT(10);
const size_t COMMAND_BYTES = 48;

struct StressCase {
    const char* m_Name;
    int m_Elements;
    int m_FailurePercent;
    // Reports from several threads, and from inside library calls on the
    // caller's thread; getters that answer without a value.
    bool m_Hostile;
};

const StressCase STRESS_CASES[] = {
    { "OneElement", 1, 10, false },
    { "FourElementsSharingThePlayer", 4, 10, false },
    { "LibraryFailingOften", 3, 60, false },
    { "HostileLibrary", 3, 10, true },
};

// Library calls in which a hostile library reports on the caller's thread,
// the browser's or the dispatch thread: every seventh call of each.
const char* const REPORTING_CALLS[] = { "vornstbapi_getPlaybackState", "vornstbapi_setVolume",
    "vornstbapi_setWindowRect", "vornstbapi_canPause", "vornstbapi_getPositionInSeconds" };
const int REPORT_EVERY = 7;

void ReportInsideCalls(std::atomic<long long>& delivered)
{
    FakePlayer& player = FakePlayer::Get();
    for (const char* function : REPORTING_CALLS) {
        auto calls = std::make_shared<std::atomic<int>>(0);
        player.OnCall(function, [&player, &delivered, calls] {
            if (++*calls % REPORT_EVERY == 0) {
                delivered += player.Report(VORNSTBAPI_STATE_PLAYING, VORNSTBAPI_STATE_BUFFERING,
                                 VORNSTBAPI_EVENT_MEDIA_READ_STALLED)
                    ? 1
                    : 0;
            }
        });
    }
}

void PrintTo(const StressCase& config, std::ostream* stream)
{
    *stream << config.m_Name;
}

double StressSeconds()
{
    const char* text = std::getenv("VB_STRESS_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : DEFAULT_SECONDS;
}

unsigned StressSeed()
{
    const char* text = std::getenv("VB_STRESS_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : std::random_device()();
}

BrowserCommand RandomCommand(std::mt19937& random, int slots)
{
    std::vector<uint8_t> bytes(COMMAND_BYTES);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return CommandDecoder(bytes.data(), bytes.size()).Command(slots);
}

std::string Phase(const BrowserCommand& command)
{
    return std::string(CommandDecoder::OperationName(command.m_Operation)) + " on slot "
        + std::to_string(command.m_Slot);
}

// Random commands until the time is up. The adapter's registration with
// the library changes only while no report is on its way, so that each
// report is counted once.
void RunCommands(BrowserDriver& driver, PlayerChaos& chaos, Watchdog& watchdog, int browser, unsigned seed,
    double seconds)
{
    std::mt19937 random(seed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const BrowserCommand command = RandomCommand(random, driver.Slots());
        const bool guarded = driver.MayCreateOrDestroyController(command);
        if (guarded) {
            watchdog.Progress(browser, "pausing the player's reports");
            chaos.Pause();
        }
        watchdog.Progress(browser, Phase(command));
        driver.Perform(command);
        if (guarded) {
            chaos.Resume();
        }
    }
    watchdog.Progress(browser, "stopping the player's reports");
    chaos.Stop();
    watchdog.Progress(browser, "destroying every element and shutting down");
    driver.Finish();
    FakePlayer::Get().WaitForLibraryThread();
    watchdog.Done(browser);
}

void PrintFigures(const char* name, const BrowserDriver& driver, const PlayerChaos& chaos, const EventAudit& audit,
    const LogTally& tally, long long reports, double realSeconds, double virtualSeconds)
{
    const FakePlayer& player = FakePlayer::Get();
    std::printf("[ STRESS   ] %s: %lld browser operations (%lld g_new, %lld g_destroy, %lld g_play) in %.2f s real, "
                "%.0f s virtual\n",
        name, driver.Operations(), driver.Operations(BrowserCommand::NEW), driver.Operations(BrowserCommand::DESTROY),
        driver.Operations(BrowserCommand::PLAY), realSeconds, virtualSeconds);
    std::printf("[ STRESS   ] %s: %lld player reports made, %lld reached the plug-in (%lld handled, %lld refused by "
                "the full queue), %d made while it was not registered\n",
        name, chaos.Reports(), reports, tally.Handled(), tally.Refused(), player.DroppedReports());
    std::printf("[ STRESS   ] %s: %lld browser events (%lld on the dispatch thread), %lld library failures "
                "injected, controller destroyed %lld times, %lld log lines\n",
        name, audit.Events(), audit.EventsOffBrowserThread(), chaos.FailuresInjected(), tally.Banners(), tally.Lines());
}

class StressTest : public ::testing::TestWithParam<StressCase> {};

TEST_P(StressTest, HoldsUnderRandomCommandsReportsAndFailures)
{
    const StressCase& config = GetParam();
    const double seconds = StressSeconds();
    const unsigned seed = StressSeed();
    std::printf("[ STRESS   ] %s: %.1f s, seed %u (VB_STRESS_SEED=%u repeats the choices)\n", config.m_Name, seconds,
        seed, seed);

    VirtualTime time;
    FakePlayer::Get().Reset();
    // The waits end at once unless the chaos moves the state away; a start
    // goes through initializing, where the reports take it on.
    PlayerScript::FollowTransitions(VORNSTBAPI_STATE_INITIALIZING);
    std::atomic<long long> reportsInsideCalls(0);
    if (config.m_Hostile) {
        ReportInsideCalls(reportsInsideCalls);
    }
    StderrCapture log(StderrCapture::SanitizerReports::ToRealStderr);
    Watchdog watchdog(log.RealStderr(), WATCHDOG_LIMIT, true);
    const int browser = watchdog.Watch("browser thread (the test's own)");
    watchdog.Start();
    const auto start = std::chrono::steady_clock::now();

    EventAudit audit;
    watchdog.Progress(browser, "VideoInitialize");
    BrowserDriver driver(audit, config.m_Elements);
    PlayerChaos chaos(seed, config.m_FailurePercent, watchdog, config.m_Hostile);
    chaos.Start();
    RunCommands(driver, chaos, watchdog, browser, seed, seconds);
    const double realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    log.Restore();
    LogTally tally;
    ASSERT_TRUE(tally.AddFile(log.Path()));
    const long long reports = FakePlayer::Get().DeliveredReports() + chaos.HostileReportsDelivered()
        + reportsInsideCalls;
    const RunVerdict verdict(driver, audit, tally, reports);
    PrintFigures(config.m_Name, driver, chaos, audit, tally, reports, realSeconds,
        static_cast<double>(time.SleptUs()) / 1e6);
    EXPECT_TRUE(verdict.Passed()) << verdict.Text();
}

INSTANTIATE_TEST_SUITE_P(Load, StressTest, ::testing::ValuesIn(STRESS_CASES),
    [](const ::testing::TestParamInfo<StressCase>& info) { return std::string(info.param.m_Name); });

} // namespace
