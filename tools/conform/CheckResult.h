// SPDX-License-Identifier: MIT
// What a check came to: its verdict and the text of its line. A check is
// skipped either because the library misbehaved on the way to the rule
// (that fails the run, whatever the other checks say) or because the
// media given cannot try the rule (that does not).
#ifndef TOOLS_CONFORM_CHECKRESULT_H
#define TOOLS_CONFORM_CHECKRESULT_H

#include <string>

enum class Verdict { Passed, Failed, Skipped };

struct CheckResult {
    std::string name;
    Verdict verdict;
    std::string text;
    double seconds;
    // Skipped for a fault of the library, not for want of media.
    bool libraryFault = true;
};

#endif
