// What vbhost prints while it plays.
//
// On a terminal: a progress line at the bottom (a bar of position over
// duration, the player's state and the last event), redrawn in place, with
// the other lines printed above it. Elsewhere (a file, a pipe, CTest):
// plain lines with the seconds since start-up, and the progress as a line
// of its own once a second.
#ifndef TOOLS_VBHOST_DISPLAY_H
#define TOOLS_VBHOST_DISPLAY_H

#include <cstdio>
#include <string>

struct ProgressSample {
    std::string element;
    double position = 0.0;  // seconds
    double duration = -1.0; // negative or NaN: not known
    std::string state;      // the player's, empty when not known
    std::string lastEvent;
};

class Display {
public:
    Display(std::FILE* out, bool terminal);

    void Line(double seconds, const std::string& text);
    void Progress(double seconds, const ProgressSample& sample);
    // Leaves the progress line in place and moves below it.
    void Finish();

    static std::string FormatProgress(const ProgressSample& sample);

private:
    void ClearProgress();

    std::FILE* m_Out;
    bool m_Terminal;
    size_t m_Columns; // of the terminal; a longer progress line is cut to fit
    std::string m_Progress; // the progress line shown, or the last one printed
    double m_LastPlainProgress;
};

#endif
