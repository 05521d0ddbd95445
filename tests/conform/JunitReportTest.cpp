// SPDX-License-Identifier: MIT
// vornconform's JUnit file is read by CI servers: it must parse whatever
// the library's path and the checks' texts hold.
#include "JunitReport.h"
#include "WellFormed.h"

#include <gtest/gtest.h>

namespace {

TEST(JunitReport, WellFormedWhateverThePathAndTheTexts)
{
    const char* const PATHS[] = { "/usr/lib/lib\xffvorn.so", "/tmp/\x01\x1b[2K.so", "/tmp/a&<b>\"'.so",
        "/opt/caf\xc3\xa9/libvornstbapi.so" };
    for (const char* path : PATHS) {
        SCOPED_TRACE(path);
        std::vector<CheckResult> results = {
            { "library_loads_and_registers", Verdict::Failed, std::string("cannot load ") + path, 0.1, true },
            { "stop_reaches_stopped", Verdict::Skipped, std::string("not run: ") + path, 0.0, true },
            { "play_reaches_playing", Verdict::Passed, "", 0.2, true },
        };
        std::string xml = JunitReport::Xml(results, path, 1.0);
        std::string why;
        EXPECT_TRUE(WellFormed::Xml(xml, why)) << why << "\n" << xml;
        EXPECT_NE(std::string::npos, xml.find("tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"1\""));
    }
}

} // namespace
