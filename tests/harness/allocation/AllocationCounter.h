// SPDX-License-Identifier: MIT
// Counts heap allocations made through operator new, replaced for the
// whole program by linking this file: the plain, array and nothrow forms
// of new are counted, on every thread, then served by malloc. The
// over-aligned forms are left alone: the plug-in has no over-aligned type.
//
//   const long long before = AllocationCounter::OnThisThread();
//   ... code under test ...
//   EXPECT_EQ(0, AllocationCounter::OnThisThread() - before);
//
// OnThisThread sees only the calling thread's allocations, so threads
// running meanwhile (a dispatch thread, a test framework's) do not
// disturb it; Total sees those of all threads.
#ifndef TESTS_HARNESS_ALLOCATIONCOUNTER_H
#define TESTS_HARNESS_ALLOCATIONCOUNTER_H

class AllocationCounter {
public:
    static long long OnThisThread();
    static long long Total();
};

#endif
