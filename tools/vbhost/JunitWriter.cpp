// SPDX-License-Identifier: MIT
#include "JunitWriter.h"

#include "Escape.h"

namespace {

// Turns a run's data into a JUnit XML document, returned as one string. Format builds the test
// cases first, from the checked steps in order and then from the names in `unrun`, and wraps them
// in a suite whose header carries the totals. Case and Attribute build the pieces, and Attribute
// escapes the values it is given.
std::string Attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + Escape::Xml(value) + "\"";
}

std::string Case(const std::string& suite, const std::string& name, double seconds, const std::string& inside)
{
    // An empty `inside` closes the element at once, which is how an expectation that was met
    // appears.
    return "    <testcase" + Attribute("classname", suite) + Attribute("name", name)
        + Attribute("time", Escape::Number(seconds, 3))
        + (inside.empty() ? "/>\n" : ">\n" + inside + "    </testcase>\n");
}

} // namespace

std::string JunitWriter::Format(const RunData& data, const std::vector<std::string>& unrun)
{
    std::string cases;
    for (const RunStep& step : data.steps) {
        if (!step.checked)
            continue;
        std::string failure = step.met ? ""
                                       : "      <failure" + Attribute("message", step.detail) + ">"
                + Escape::Xml(step.where + ": " + step.text + ": " + step.detail) + "</failure>\n";
        cases += Case(data.source, step.where + ": " + step.text, (step.endMs - step.startMs) / 1000.0, failure);
    }
    for (const std::string& name : unrun)
        cases += Case(data.source, name, 0.0, "      <skipped message=\"not run: the run stopped at a failure\"/>\n");
    size_t failed = data.Checked(false);
    // With 7 met, 1 failed and 2 unrun this gives tests="10" failures="1" skipped="2", the same
    // number as the cases listed below it.
    size_t tests = data.Checked(true) + failed + unrun.size();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n  <testsuite" + Attribute("name", data.source)
        + Attribute("tests", std::to_string(tests)) + Attribute("failures", std::to_string(failed))
        + Attribute("errors", "0") + Attribute("skipped", std::to_string(unrun.size()))
        + Attribute("time", Escape::Number(data.wallMs / 1000.0, 3)) + Attribute("timestamp", data.startedAt) + ">\n"
        + cases + "  </testsuite>\n</testsuites>\n";
}
