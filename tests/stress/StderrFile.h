// Sends the process's standard error to a file for the length of a run, so
// that the plug-in's diagnostic lines of a long run can be counted without
// holding them in memory. Messages that must reach a person meanwhile (the
// watchdog's) go to RealStderr(), and so do a sanitizer's reports.
//
//   StderrFile log;
//   ... run ...
//   log.Restore();
//   tally.AddFile(log.Path());
#ifndef TESTS_STRESS_STDERRFILE_H
#define TESTS_STRESS_STDERRFILE_H

#include <string>

class StderrFile {
public:
    StderrFile();
    // Restores standard error and removes the file.
    ~StderrFile();

    StderrFile(const StderrFile&) = delete;
    StderrFile& operator=(const StderrFile&) = delete;

    // Standard error goes where it went before; the file stays readable.
    void Restore();
    int RealStderr() const;
    const std::string& Path() const;

private:
    std::string m_Path;
    int m_SavedFd;
    bool m_Redirected;
};

#endif
