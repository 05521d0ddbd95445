// SPDX-License-Identifier: MIT
// Makes the non-throwing operator new of this test binary fail: the
// plug-in creates its singletons (the adapter, the playback controller)
// and its elements with it, and promises to survive a null.
//
//   {
//       FailingAllocations failing(1);   // the next one fails
//       EXPECT_EQ(-1, table.play(&element));
//       EXPECT_EQ(1, failing.Refused());
//   }
//
// The replacement (in FailingAllocations.cpp, library vb_failing_allocation,
// linked only by the binaries that want it) hands every other request to
// the ordinary operator new, so memory it gives out is released by the
// ordinary delete. One FailingAllocations at a time.
//
//   if (!FailingAllocations::Available()) GTEST_SKIP() << "...";
#ifndef TESTS_HARNESS_FAILINGALLOCATIONS_H
#define TESTS_HARNESS_FAILINGALLOCATIONS_H

class FailingAllocations {
public:
    static const int EVERY_ONE = -1;

    // The next `count` non-throwing allocations fail, on any thread.
    explicit FailingAllocations(int count = EVERY_ONE);
    ~FailingAllocations();

    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    int Refused() const;

    // False where the operator cannot be replaced: clang's
    // ThreadSanitizer runtime defines it for good.
    static bool Available();

    // Used by the replaced operator new only.
    static bool RefuseNext();
};

#endif
