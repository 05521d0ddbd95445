// SPDX-License-Identifier: MIT
// Runs a test's action at the moment the plug-in next asks the adapter for
// the newest queued report (VornStbApi::LastQueuedReport), on the asking
// thread and before the number is read. That is where the controller
// takes the mark that separates the reports of the media before from
// those of the media it starts, so a test can have the dispatch thread
// deliver a report exactly there:
//
//   QueuedReportHook::Once([] { DispatchControl::Drain(); });
//   controller.Play();
//   ASSERT_TRUE(QueuedReportHook::Ran());
//
// The call is reached by wrapping the adapter's symbol at link time (every
// binary that links this library is linked with --wrap for it); the
// adapter itself is not changed. Without an action set the call only
// reads the number, as it always does.
#ifndef TESTS_HARNESS_QUEUEDREPORTHOOK_H
#define TESTS_HARNESS_QUEUEDREPORTHOOK_H

#include <functional>

class QueuedReportHook {
public:
    // The action runs once, at the next call, then is forgotten.
    static void Once(std::function<void()> action);
    // Whether the last action set has run.
    static bool Ran();
    // Forgets an action that has not run.
    static void Clear();
};

#endif
