// SPDX-License-Identifier: MIT
// Captures what the process writes to standard error.
//
// From construction to destruction (or Restore()), file descriptor 2 goes
// to a temporary file; Text() reads what has been written so far. Both ends
// flush the stderr stream, so lines written through it are never lost or
// misplaced.
//
//   StderrCapture capture;
//   Log::Info("void f()", ": %d", 1);
//   EXPECT_EQ("[INFO] void f(): 1\n", capture.Text());
//
// Captures may nest; each restores what was there before it. Everything
// written to fd 2 by any thread meanwhile is captured, a sanitizer's report
// included, so keep the capture's life short. A long run sends a
// sanitizer's reports to RealStderr(), the standard error from before, and
// reads its lines from Path() after Restore() (see the stress test).
#ifndef TESTS_HARNESS_STDERRCAPTURE_H
#define TESTS_HARNESS_STDERRCAPTURE_H

#include <cstdio>
#include <string>
#include <vector>

class StderrCapture {
public:
    enum class SanitizerReports { Captured, ToRealStderr };

    explicit StderrCapture(SanitizerReports reports = SanitizerReports::Captured);
    ~StderrCapture();

    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string Text() const;
    // Text() split after each newline, each line keeping its newline; a
    // last piece without one is kept as it is.
    std::vector<std::string> Lines() const;
    // Lines that contain the given text.
    std::vector<std::string> LinesWith(const std::string& text) const;

    // Ends the capture early; the text stays readable.
    void Restore();
    int RealStderr() const;
    const std::string& Path() const;

private:
    std::string m_Path;
    std::FILE* m_File;
    int m_SavedFd;
    bool m_Redirected;
    bool m_ReportsToRealStderr;
};

#endif
