// SPDX-License-Identifier: MIT
// What this process holds, read from /proc/self: for the tests and the
// soak that check a run of playbacks leaves nothing behind.
#ifndef TESTS_GST_PROCESSFIGURES_H
#define TESTS_GST_PROCESSFIGURES_H

class ProcessFigures {
public:
    // The entries of a folder such as /proc/self/task or /proc/self/fd,
    // -1 when it cannot be read.
    static int Entries(const char* directory);
    // VmRSS of /proc/self/status, -1 when it is not there.
    static long ResidentKilobytes();
};

#endif
