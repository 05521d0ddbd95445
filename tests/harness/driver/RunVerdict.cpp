// SPDX-License-Identifier: MIT
#include "RunVerdict.h"

#include "FakePlayer.h"

// Every check runs here, and a failed one does not stop the rest, so Text() can report several
// problems at once. Build the verdict before FakePlayer::Reset(), which clears the callback and
// would let the registration check pass whatever the adapter did.
RunVerdict::RunVerdict(const BrowserDriver& driver, const EventAudit& audit, const LogTally& tally,
    long long reportsToPlugin)
{
    Add(driver.Failures());
    Add(audit.Violations());
    Add(tally.Violations());
    Expect(driver.LiveElements() == 0, std::to_string(driver.LiveElements()) + " elements still live");
    // Equality catches a banner too many as well as one missing.
    Expect(tally.Banners() == driver.TimesLastElementWent(),
        "the controller's destruction banner came " + std::to_string(tally.Banners()) + " times, the last element went "
            + std::to_string(driver.TimesLastElementWent()) + " times");
    Expect(FakePlayer::Get().Callback() == nullptr, "the adapter is still registered with the player library");
    // With 10 reports made, 7 handled and 2 refused, one vanished without a trace and the run
    // fails; a report counted twice fails it too.
    Expect(tally.Handled() + tally.Refused() == reportsToPlugin,
        std::to_string(reportsToPlugin) + " reports reached the plug-in, " + std::to_string(tally.Handled())
            + " reached the controller and " + std::to_string(tally.Refused()) + " were refused");
}

bool RunVerdict::Passed() const
{
    return m_Failures.empty();
}

const std::vector<std::string>& RunVerdict::Failures() const
{
    return m_Failures;
}

std::string RunVerdict::Text() const
{
    std::string text;
    for (const std::string& failure : m_Failures) {
        text += failure + "\n";
    }
    return text;
}

void RunVerdict::Add(const std::vector<std::string>& failures)
{
    m_Failures.insert(m_Failures.end(), failures.begin(), failures.end());
}

void RunVerdict::Expect(bool holds, const std::string& failure)
{
    if (!holds) {
        m_Failures.push_back(failure);
    }
}
