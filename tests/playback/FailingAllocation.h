// This test binary replaces the non-throwing operator new, through which
// the plug-in creates its singletons, with one that can be told to fail
// once; every other allocation is the ordinary one. Where a sanitizer's
// runtime defines that operator for good, there is no replacement and
// CanFailNothrowAllocation says so.
#ifndef TESTS_PLAYBACK_FAILINGALLOCATION_H
#define TESTS_PLAYBACK_FAILINGALLOCATION_H

bool CanFailNothrowAllocation();
// The next non-throwing allocation, on any thread, yields null.
void FailNextNothrowAllocation();
// Whether the failure asked for is still waiting for its allocation.
bool NothrowAllocationFailurePending();

#endif
