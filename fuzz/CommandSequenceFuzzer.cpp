// SPDX-License-Identifier: MIT
// Bytes turned into a run of the plug-in that replays exactly: browser
// calls on three elements (CommandDecoder's vocabulary, null outputs
// included), changes of the browser's record, and a player library whose
// every move comes from the bytes: reports between commands, in bursts
// that fill the adapter's queue, from inside its own calls on the caller's
// thread (the registration during the controller's construction included)
// and to a callback it was told to forget; its state, length, position and
// pausability; functions failing or leaving their out-values unwritten.
// The adapter's dispatch thread runs in lock-step (DispatchControl): it
// delivers only at the drain steps the bytes place, at the stop of the
// thread, and at the end. All time is virtual.
//
// When the bytes run out the browser destroys its elements and shuts the
// backend down, and the run must pass the stress test's verdict: results
// the browser can rely on, no event to an element that is gone or does
// not own the player, every element counted off, and every report that
// reached the plug-in handled or logged as refused.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "BrowserDriver.h"
#include "CommandDecoder.h"
#include "DispatchControl.h"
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
// Enough for a burst to fill the adapter's queue of 100.
const int LONGEST_BURST = 127;
const char* const REGISTRATION = "vornstbapi_setPlaybackEventCallback";

enum Step {
    BROWSER_CALL,
    BROWSER_CALL_TOO,
    BROWSER_CALL_AGAIN,
    PLAYER_REPORT,
    REPORT_BURST,
    REPORT_INSIDE_CALL,
    REPORT_AFTER_UNREGISTRATION,
    DRAIN,
    PLAYER_STATE,
    LIBRARY_FAULT,
    LIBRARY_VALUES,
    BROWSER_RECORD,
    STEP_KINDS
};

struct Triple {
    int m_Previous;
    int m_Next;
    int m_Event;
};

Triple ReadTriple(CommandDecoder& bytes)
{
    const int previous = bytes.Byte() % VALUE_RANGE;
    const int next = bytes.Byte() % VALUE_RANGE;
    return Triple { previous, next, bytes.Byte() % VALUE_RANGE };
}

// What the fuzzer's player did to the plug-in, counted from every thread
// that reports (the browser's, and the dispatch thread inside its calls).
struct Reports {
    std::atomic<long long> m_ToPlugin { 0 };
    bool m_AfterUnregistration = false;

    void Count(bool reached)
    {
        m_ToPlugin += reached ? 1 : 0;
    }
};

// The library reports once, from inside the n-th next call of a function.
// The registration is among them: its report comes while the controller
// is being constructed.
void ReportInsideCall(CommandDecoder& bytes, const std::shared_ptr<Reports>& reports)
{
    const uint8_t selector = bytes.Byte();
    const char* function = selector % 4 == 0 ? REGISTRATION : PlayerFaults::Function(selector / 4);
    auto callsToGo = std::make_shared<int>(bytes.Byte() % 4);
    const Triple triple = ReadTriple(bytes);
    FakePlayer::Get().OnCall(function, [reports, callsToGo, triple] {
        if ((*callsToGo)-- == 0) {
            reports->Count(FakePlayer::Get().Report(triple.m_Previous, triple.m_Next, triple.m_Event));
        }
    });
}

void ReportBurst(CommandDecoder& bytes, Reports& reports)
{
    const int count = bytes.Byte() % (LONGEST_BURST + 1);
    const Triple first = ReadTriple(bytes);
    for (int index = 0; index < count; ++index) {
        reports.Count(FakePlayer::Get().Report(first.m_Previous, (first.m_Next + index) % VALUE_RANGE, first.m_Event));
    }
}

// Length (often non-zero), position, pausability, and now and then a
// getter that answers 0 without writing its value.
void ChangeLibraryValues(CommandDecoder& bytes)
{
    FakePlayer& player = FakePlayer::Get();
    player.SetLength(bytes.Byte() % 4 == 0 ? 0 : bytes.Int32() % 100000);
    player.SetPosition(bytes.Byte());
    player.SetCanPause(bytes.Byte() % 2);
    const uint8_t unwritten = bytes.Byte();
    if (unwritten % 8 == 7) {
        player.LeaveOutValuesUnwritten(PlayerFaults::Function(unwritten / 8));
    }
}

// Another notify function, none at all, another version or another size.
BrowserVideoFuncs BrowserRecord(CommandDecoder& bytes)
{
    BrowserVideoFuncs record = { static_cast<int>(sizeof(BrowserVideoFuncs)), OVB_INTERFACE_VERSION,
        EventAudit::Notify };
    switch (bytes.Byte() % 5) {
    case 0:
        record.notify_event = EventAudit::NotifyOther;
        break;
    case 1:
        record.notify_event = nullptr;
        break;
    case 2:
        record.version = 0x0102;
        break;
    case 3:
        record.size = bytes.Int32();
        break;
    default:
        break;
    }
    return record;
}

void Perform(CommandDecoder& bytes, BrowserDriver& driver, const std::shared_ptr<Reports>& reports)
{
    FakePlayer& player = FakePlayer::Get();
    switch (bytes.Byte() % STEP_KINDS) {
    case PLAYER_REPORT: {
        const Triple triple = ReadTriple(bytes);
        reports->Count(player.Report(triple.m_Previous, triple.m_Next, triple.m_Event));
        return;
    }
    case REPORT_BURST:
        ReportBurst(bytes, *reports);
        return;
    case REPORT_INSIDE_CALL:
        ReportInsideCall(bytes, reports);
        return;
    case REPORT_AFTER_UNREGISTRATION: {
        const Triple triple = ReadTriple(bytes);
        reports->Count(player.ReportToLastCallback(triple.m_Previous, triple.m_Next, triple.m_Event));
        reports->m_AfterUnregistration = true;
        return;
    }
    case DRAIN:
        DispatchControl::Drain();
        return;
    case PLAYER_STATE:
        player.SetState(bytes.Byte() % VALUE_RANGE);
        return;
    case LIBRARY_FAULT: {
        const uint8_t function = bytes.Byte();
        const uint8_t failure = bytes.Byte();
        player.SetResult(PlayerFaults::Function(function), failure % 8 == 0 ? 0 : PlayerFaults::Failure(failure));
        return;
    }
    case LIBRARY_VALUES:
        ChangeLibraryValues(bytes);
        return;
    case BROWSER_RECORD:
        driver.Initialize(BrowserRecord(bytes));
        return;
    default:
        driver.Perform(bytes.Command(SLOTS));
        return;
    }
}

// Reports made to a forgotten callback may still wait in the adapter's
// queue; a controller made and destroyed again takes them, so that the next
// input starts with an empty queue.
void TakeLeftOverReports(BrowserDriver& driver)
{
    driver.Initialize(
        BrowserVideoFuncs { static_cast<int>(sizeof(BrowserVideoFuncs)), OVB_INTERFACE_VERSION, EventAudit::Notify });
    VideoShutdown();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::StartInput();
    FuzzEnvironment::RestoreBrowserRecord();
    CommandDecoder bytes(data, size);
    auto reports = std::make_shared<Reports>();
    LogTally tally;
    EventAudit audit;
    BrowserDriver driver(audit, SLOTS);
    {
        StderrCapture capture;
        for (int step = 0; step < MOST_STEPS && !bytes.Empty(); ++step) {
            Perform(bytes, driver, reports);
        }
        driver.Finish();
        if (reports->m_AfterUnregistration) {
            TakeLeftOverReports(driver);
        }
        tally.AddLines(capture.Lines());
    }
    FuzzEnvironment::RecordTrace(FakePlayer::Get().Calls());
    const RunVerdict verdict(driver, audit, tally, reports->m_ToPlugin);
    FuzzEnvironment::Expect(verdict.Passed(), verdict.Text());
    return 0;
}
