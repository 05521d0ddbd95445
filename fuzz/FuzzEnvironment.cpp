// SPDX-License-Identifier: MIT
#include "FuzzEnvironment.h"

#include <cstdio>
#include <cstdlib>

#include "DispatchControl.h"
#include "EventAudit.h"
#include "FakePlayer.h"
#include "PlayerScript.h"
#include "VirtualTime.h"

// The sanitizer's report channel: libFuzzer keeps it open when it closes
// standard error (-close_fd_mask=2), so a broken expectation is still read.
extern "C" void __sanitizer_report_error_summary(const char* summary) __attribute__((weak));

namespace {

std::vector<std::string>& Traces()
{
    static std::vector<std::string> trace;
    return trace;
}

// The table filled for the current EventAudit's record; the controller that
// made is destroyed again, and its library calls are not the input's.
void InitializeAndShutDown(VideoBackendFuncs& table)
{
    static BrowserVideoFuncs browser = { sizeof browser, OVB_INTERFACE_VERSION, EventAudit::Notify };
    VideoInitialize(&browser, &table);
    VideoShutdown();
    FakePlayer::Get().ClearCalls();
}

} // namespace

// Installed before the first thread of the plug-in, for the whole run.
// No real time per sleep: a stop loop of 301 attempts would otherwise
// cost every input that reaches one about 60 ms.
VirtualTime& FuzzEnvironment::Time()
{
    static VirtualTime* const time = new VirtualTime(1000000000, 0);
    return *time;
}

void FuzzEnvironment::StartInput()
{
    static const bool lockStep = (DispatchControl::Install(Time()), true);
    (void)lockStep;
    FakePlayer::Get().Reset();
    DispatchControl::WatchPlayer();
    PlayerScript::FollowTransitions(VORNSTBAPI_STATE_PLAYING);
    Traces().clear();
}

VideoBackendFuncs& FuzzEnvironment::Backend()
{
    static VideoBackendFuncs table;
    static const bool filled = (InitializeAndShutDown(table), true);
    (void)filled;
    return table;
}

void FuzzEnvironment::RestoreBrowserRecord()
{
    VideoBackendFuncs table;
    InitializeAndShutDown(table);
}

void FuzzEnvironment::Expect(bool holds, const std::string& failure)
{
    if (holds) {
        return;
    }
    const std::string text = "fuzz target: " + failure;
    if (__sanitizer_report_error_summary != nullptr) {
        __sanitizer_report_error_summary(text.c_str());
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    std::abort();
}

void FuzzEnvironment::RecordTrace(const std::vector<std::string>& calls)
{
    Traces() = calls;
}

const std::vector<std::string>& FuzzEnvironment::Trace()
{
    return Traces();
}

std::vector<std::string> FuzzEnvironment::Pieces(const uint8_t* data, size_t size)
{
    std::vector<std::string> pieces(1);
    for (size_t index = 0; index < size; ++index) {
        if (data[index] == '\0') {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(static_cast<char>(data[index]));
        }
    }
    return pieces;
}
