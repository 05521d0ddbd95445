// SPDX-License-Identifier: MIT
// What vbhost prints while it plays.
//
// On a terminal: one progress line per element at the bottom (a bar of
// position over duration, the player's state when the element owns the
// player, and the element's own last event), redrawn in place, with the
// other lines printed above them. Elsewhere (a file, a pipe, CTest): plain
// lines with the seconds since start-up, and each element's progress as a
// line of its own at most once a second. Control characters in the text
// (script bytes, names, URLs) print escaped, as the plug-in's lines do.
#ifndef TOOLS_VBHOST_DISPLAY_H
#define TOOLS_VBHOST_DISPLAY_H

#include <cstdio>
#include <string>
#include <vector>

struct ProgressSample {
    std::string element;
    double position = 0.0;  // seconds; NaN: not known
    double duration = -1.0; // negative or NaN: not known
    std::string state;      // the player's, empty when not known
    std::string lastEvent;
};

class Display {
public:
    Display(std::FILE* out, bool terminal);

    void Line(double seconds, const std::string& text);
    void Progress(double seconds, const std::vector<ProgressSample>& samples);
    // Leaves the progress lines in place and moves below them.
    void Finish();

    static std::string FormatProgress(const ProgressSample& sample);

private:
    void ClearProgress();
    void DrawProgress();

    std::FILE* m_Out;
    bool m_Terminal;
    size_t m_Columns;                    // of the terminal; a longer progress line is cut to fit
    std::vector<std::string> m_Progress; // the progress lines shown, or the last ones printed
    double m_LastPlainProgress;
};

#endif
