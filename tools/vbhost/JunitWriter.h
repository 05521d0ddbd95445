// SPDX-License-Identifier: MIT
// --junit FILE: a JUnit XML report with one test case per expectation
// (every expect-* line that ran, and every action whose result "-> N"
// required), so that CI servers show a run's checks one by one.
#ifndef TOOLS_VBHOST_JUNITWRITER_H
#define TOOLS_VBHOST_JUNITWRITER_H

#include "RunRecord.h"

#include <string>

class JunitWriter {
public:
    // `unrun` lists the checks that did not run because the run stopped
    // early: "where: text", reported as skipped.
    static std::string Format(const RunData& data, const std::vector<std::string>& unrun);
};

#endif
