// SPDX-License-Identifier: MIT
// The faults that the stress test and the command-sequence fuzzer inject
// into the fake player library: the library functions that the plug-in
// calls (all but the registration of its callback, whose failure the
// tests of faults cover) and the results a failing call returns.
//
//   FakePlayer::Get().SetResult(PlayerFaults::Function(byte), PlayerFaults::Failure(other));
#ifndef TESTS_HARNESS_PLAYERFAULTS_H
#define TESTS_HARNESS_PLAYERFAULTS_H

class PlayerFaults {
public:
    // Both wrap around: any index names one.
    static const char* Function(unsigned index);
    static int Failure(unsigned index);
    static unsigned Functions();
};

#endif
