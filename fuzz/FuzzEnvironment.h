// SPDX-License-Identifier: MIT
// What the fuzz targets share: virtual time for the plug-in's waits,
// installed once before any thread of the plug-in starts and kept for the
// whole run, the adapter's dispatch thread in lock-step with the target's
// thread (DispatchControl), so that an input replays exactly, a fake player
// reset between inputs that follows every transition the library accepts,
// and the way a target reports a broken expectation (a message, then
// abort, which libFuzzer takes for a crash and saves the input of).
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
//   {
//       FuzzEnvironment::StartInput();
//       ...
//       FuzzEnvironment::Expect(result == 0, "g_new refused an element");
//   }
#ifndef FUZZ_FUZZENVIRONMENT_H
#define FUZZ_FUZZENVIRONMENT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ovb_backend.h"

class VirtualTime;

class FuzzEnvironment {
public:
    // Virtual time and lock-step on first use; the fake player back to its
    // defaults.
    static void StartInput();
    // The virtual time of the whole run.
    static VirtualTime& Time();
    // The backend table, filled once by a VideoInitialize whose browser
    // record notifies the current EventAudit; the controller that it made
    // is destroyed again, so each input starts without one.
    static VideoBackendFuncs& Backend();
    // The same record given again, for a target whose inputs change it:
    // each input then starts with it, whatever the last one left.
    static void RestoreBrowserRecord();
    static void Expect(bool holds, const std::string& failure);
    // The input cut at its NUL bytes: one piece more than there are NULs.
    static std::vector<std::string> Pieces(const uint8_t* data, size_t size);
    // What an input made the plug-in do, for the replay to compare two runs
    // of the same input; a target that records nothing leaves it empty.
    static void RecordTrace(const std::vector<std::string>& calls);
    static const std::vector<std::string>& Trace();
};

#endif
