// SPDX-License-Identifier: MIT
#include "Display.h"

#include "Escape.h"

#include <cmath>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Prints timed lines and a block of progress lines to one stream. On a terminal, Line and Progress
// both erase the block, print above it or change it, and draw it again; elsewhere lines are only
// appended. m_Progress ties these together: on a terminal it must match what is on the screen
// whenever ClearProgress runs, because its size is the number of rows erased.
const int BAR_WIDTH = 20;
const double PLAIN_PROGRESS_INTERVAL = 1.0;
const size_t DEFAULT_COLUMNS = 80;

size_t TerminalColumns(std::FILE* out)
{
    struct winsize size;
    if (ioctl(fileno(out), TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return DEFAULT_COLUMNS;
    return size.ws_col;
}

std::string Clock(double seconds)
{
    // The upper bound keeps the cast below in range even for a 32-bit long. Minutes are not split
    // into hours: 125.9 gives 2:05 and 3600 gives 60:00.
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > 1e9)
        return "--:--";
    long whole = static_cast<long>(seconds);
    char text[32];
    std::snprintf(text, sizeof(text), "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string Bar(double position, double duration)
{
    bool known = std::isfinite(duration) && duration > 0.0 && std::isfinite(position);
    // Clamping to 0..1 keeps both string lengths in Bar from going negative; 30 of 120 seconds
    // fills 5 of the 20 cells.
    int filled = known ? static_cast<int>(BAR_WIDTH * std::fmin(1.0, std::fmax(0.0, position / duration))) : 0;
    return "[" + std::string(filled, '#') + std::string(BAR_WIDTH - filled, known ? '-' : '?') + "]";
}

} // namespace

Display::Display(std::FILE* out, bool terminal)
    : m_Out(out)
    , m_Terminal(terminal)
    , m_Columns(terminal ? TerminalColumns(out) : 0)
    , m_LastPlainProgress(-PLAIN_PROGRESS_INTERVAL)
{
}

void Display::Line(double seconds, const std::string& text)
{
    ClearProgress();
    std::fprintf(m_Out, "[%8.3f] %s\n", seconds, Escape::Terminal(text).c_str());
    DrawProgress();
    std::fflush(m_Out);
}

void Display::Progress(double seconds, const std::vector<ProgressSample>& samples)
{
    std::vector<std::string> lines;
    for (const ProgressSample& sample : samples) {
        std::string line = Escape::Terminal(FormatProgress(sample));
        // One column stays free so that a line does not wrap: ClearProgress counts one row per
        // line.
        lines.push_back(m_Terminal ? line.substr(0, m_Columns - 1) : line);
    }
    if (lines == m_Progress)
        return;
    if (m_Terminal) {
        // The old block must go while m_Progress still holds its line count.
        ClearProgress();
        m_Progress = lines;
        DrawProgress();
        std::fflush(m_Out);
        return;
    }
    // Returning without storing the lines leaves them different from m_Progress, so the change is
    // still due at a later call.
    if (seconds - m_LastPlainProgress < PLAIN_PROGRESS_INTERVAL)
        return;
    m_LastPlainProgress = seconds;
    for (size_t index = 0; index < lines.size(); ++index) {
        if (index >= m_Progress.size() || lines[index] != m_Progress[index])
            std::fprintf(m_Out, "[%8.3f] %s\n", seconds, lines[index].c_str());
    }
    m_Progress = lines;
    std::fflush(m_Out);
}

void Display::Finish()
{
    if (m_Terminal && !m_Progress.empty())
        std::fprintf(m_Out, "\n");
    // Forgetting the block stops a later Line from erasing it.
    m_Progress.clear();
    std::fflush(m_Out);
}

std::string Display::FormatProgress(const ProgressSample& sample)
{
    std::string line = sample.element + " " + Bar(sample.position, sample.duration) + " " + Clock(sample.position) + "/"
        + Clock(sample.duration);
    if (!sample.state.empty())
        line += " " + sample.state;
    if (!sample.lastEvent.empty())
        line += " | " + sample.lastEvent;
    return line;
}

// The cursor stays at the end of the last progress line, so the block is
// cleared from there upwards.
void Display::ClearProgress()
{
    if (!m_Terminal || m_Progress.empty())
        return;
    std::fprintf(m_Out, "\r\033[K");
    for (size_t index = 1; index < m_Progress.size(); ++index)
        std::fprintf(m_Out, "\033[1A\033[K");
}

void Display::DrawProgress()
{
    if (!m_Terminal)
        return;
    for (size_t index = 0; index < m_Progress.size(); ++index)
        std::fprintf(m_Out, "%s%s", index == 0 ? "" : "\n", m_Progress[index].c_str());
}
