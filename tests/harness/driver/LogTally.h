// SPDX-License-Identifier: MIT
// Reads the plug-in's diagnostic lines for what the hardening checks need:
// player reports that the adapter's full queue refused, reports that
// reached the playback controller, the banner of each destruction of the
// controller, and the sequence of handler registrations with the
// controller, in which a second element registering before the first one
// was cleared would mean two owners of the player.
//
//   LogTally tally;
//   tally.AddLines(capture.Lines());
//   EXPECT_EQ(reportsToPlugin, tally.Handled() + tally.Refused());
#ifndef TESTS_HARNESS_LOGTALLY_H
#define TESTS_HARNESS_LOGTALLY_H

#include <string>
#include <vector>

class LogTally {
public:
    LogTally();

    void Add(const std::string& line);
    void AddLines(const std::vector<std::string>& lines);
    // False when the file cannot be read.
    bool AddFile(const std::string& path);

    long long Lines() const;
    long long Refused() const;
    long long Handled() const;
    long long Banners() const;
    long long Registrations() const;
    std::vector<std::string> Violations() const;

private:
    void Registration(const std::string& handlerAndUser);

    long long m_Lines;
    long long m_Refused;
    long long m_Handled;
    long long m_Banners;
    long long m_Registrations;
    std::string m_RegisteredUser;
    std::vector<std::string> m_Violations;
};

#endif
