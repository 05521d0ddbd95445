// This test binary replaces the non-throwing operator new, the one through
// which the plug-in creates its singletons, with one that can be told to
// fail once. Every other allocation is the ordinary one.
#ifndef TESTS_PLAYBACK_FAILINGALLOCATION_H
#define TESTS_PLAYBACK_FAILINGALLOCATION_H

// The next non-throwing allocation, on any thread, yields null.
void FailNextNothrowAllocation();
// Whether the failure asked for is still waiting for its allocation.
bool NothrowAllocationFailurePending();

#endif
