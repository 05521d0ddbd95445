// SPDX-License-Identifier: MIT
#include "JunitReport.h"

#include "Escape.h"

#include <cstdio>
#include <fstream>

namespace {

// Renders the results of a run as one JUnit test suite and writes it to a file. Xml builds the
// whole text in memory, with the totals ahead of the test cases because they are attributes of the
// opening tag, and Write then stores it. Names, messages and the library's name pass through
// Escape::Xml, since they land inside quoted attributes.
std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", seconds);
    return text;
}

int Count(const std::vector<CheckResult>& results, Verdict verdict)
{
    int count = 0;
    for (const CheckResult& result : results)
        count += result.verdict == verdict ? 1 : 0;
    return count;
}

} // namespace

std::string JunitReport::Xml(const std::vector<CheckResult>& results, const std::string& library, double seconds)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<testsuite name=\"vornconform\" tests=\"" + std::to_string(results.size()) + "\" failures=\""
        + std::to_string(Count(results, Verdict::Failed)) + "\" errors=\"0\" skipped=\""
        + std::to_string(Count(results, Verdict::Skipped)) + "\" time=\"" + Seconds(seconds) + "\">\n";
    xml += "  <properties>\n    <property name=\"player-lib\" value=\"" + Escape::Xml(library)
        + "\"/>\n  </properties>\n";
    for (const CheckResult& result : results) {
        xml += "  <testcase classname=\"vornconform\" name=\"" + Escape::Xml(result.name) + "\" time=\""
            + Seconds(result.seconds) + "\"";
        // A passed case is closed at once, so the note a check may have left does not appear in
        // the XML.
        if (result.verdict == Verdict::Passed) {
            xml += "/>\n";
            continue;
        }
        const char* element = result.verdict == Verdict::Failed ? "failure" : "skipped";
        xml += ">\n    <" + std::string(element) + " message=\"" + Escape::Xml(result.text) + "\"/>\n  </testcase>\n";
    }
    xml += "</testsuite>\n";
    return xml;
}

bool JunitReport::Write(const std::string& path, const std::vector<CheckResult>& results, const std::string& library,
    double seconds)
{
    std::ofstream file(path);
    file << Xml(results, library, seconds);
    // Closing flushes what is still buffered, so a full disk shows up before the state is tested.
    // A file that could not be opened leaves the stream failed too.
    file.close();
    return !file.fail();
}
