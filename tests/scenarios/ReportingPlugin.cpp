// SPDX-License-Identifier: MIT
// A plug-in that dies of a sanitizer report as soon as the browser starts
// it: one ordinary diagnostic line, then a report in the shape that the
// sanitizers write, then the immediate exit with which they end a process.
// vbhost must still show the report when the diagnostic lines are hidden.
#include "ovb_backend.h"

#include <cstring>
#include <unistd.h>

namespace {

void Write(const char* text)
{
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int VideoInitialize(BrowserVideoFuncs*, VideoBackendFuncs*)
{
    Write("[INFO] int VideoInitialize(BrowserVideoFuncs*, VideoBackendFuncs*): starting\n");
    Write("=================================================================\n"
          "==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010\n"
          "READ of size 4 at 0x602000000010 thread T0\n"
          "    #0 0x7f0000000000 in VideoInitialize ReportingPlugin.cpp:30\n"
          "SUMMARY: AddressSanitizer: heap-use-after-free ReportingPlugin.cpp:30 in VideoInitialize\n"
          "==4242==ABORTING\n");
    _exit(1);
}

__attribute__((visibility("default"))) int VideoShutdown(void)
{
    return 0;
}

} // extern "C"
