// SPDX-License-Identifier: MIT
// The results as JUnit XML, for CI systems that show test reports: one
// test suite, one test case per check, a failure or skipped element with
// the line's text.
#ifndef TOOLS_CONFORM_JUNITREPORT_H
#define TOOLS_CONFORM_JUNITREPORT_H

#include "CheckResult.h"

#include <string>
#include <vector>

class JunitReport {
public:
    static std::string Xml(const std::vector<CheckResult>& results, const std::string& library, double seconds);
    // False when the file cannot be written.
    static bool Write(const std::string& path, const std::vector<CheckResult>& results, const std::string& library,
        double seconds);
};

#endif
