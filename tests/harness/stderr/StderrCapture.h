// Captures what the process writes to standard error.
//
// From construction to Restore() (or destruction), file descriptor 2 goes
// to a temporary file; Text() reads what has been written so far, also
// after Restore(). Both ends flush the stderr stream, so lines written
// through it are never lost or misplaced. Destruction restores standard
// error and removes the file.
//
//   StderrCapture capture;
//   Log::Info("void f()", ": %d", 1);
//   EXPECT_EQ("[INFO] void f(): 1\n", capture.Text());
//
// A long run is read from the file by Path() instead, line by line, and
// messages that must reach a person meanwhile go to RealStderr():
//
//   StderrCapture log(StderrCapture::SanitizerReports::ToRealStderr);
//   Watchdog watchdog(log.RealStderr(), ...);
//   ... run ...
//   log.Restore();
//   tally.AddFile(log.Path());
//
// Captures may nest; each restores what was there before it. Everything
// written to fd 2 by any thread meanwhile is captured, a sanitizer's report
// too unless the capture sends those to the real standard error (where a
// person or CI sees them; standard error gets them back at Restore()).
#ifndef TESTS_HARNESS_STDERRCAPTURE_H
#define TESTS_HARNESS_STDERRCAPTURE_H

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

    // Standard error goes where it went before; the text stays readable.
    void Restore();
    // Where standard error went before the capture.
    int RealStderr() const;
    // The file that holds the captured text.
    const std::string& Path() const;

private:
    std::string m_Path;
    int m_Fd;
    int m_SavedFd;
    bool m_Redirected;
    bool m_ReportsToRealStderr;
};

#endif
