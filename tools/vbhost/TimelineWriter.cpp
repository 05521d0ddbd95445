// SPDX-License-Identifier: MIT
#include "TimelineWriter.h"

#include "Browser.h"
#include "Escape.h"
#include "VornNames.h"
#include "vornstbapi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// The plot takes the window's width between the lane names and a margin;
// positions across it are percentages. Merging and thinning assume the
// plot of a window 900 px wide, so that no labels overlap down to that
// width; a wider window shows the same marks further apart.
const double NAMES_PX = 160.0; // lane names, left of the plot
// Used twice: as the frame's right padding in the style sheet, and as the extra room a label may
// use past the plot before it is written leftwards. The two agree only while both read this
// constant.
const double RIGHT_PX = 30.0;
// Pixel thresholds such as CLUSTER_PX and MIN_TICK_PX are measured on this width, so 5 px stands
// for 5/700 of the run, however wide the window is.
const double NOMINAL_PLOT = 700.0;
// The lane heights from here on are added up in Page::Html() for the picture's height and again,
// lane by lane, for the tops. The offsets inside the lanes are plain numbers, so a smaller height
// needs those checked too.
const double AXIS_HEIGHT = 44.0;
const double PLAYER_HEIGHT = 64.0;
const double CALLS_HEIGHT = 40.0;
const double ERRORS_HEIGHT = 40.0;
const double SCRIPT_HEIGHT = 58.0;
const double CLUSTER_PX = 5.0;   // marks closer than this merge
const double CHARACTER_PX = 6.4; // of the 11 px labels, for thinning
const double MIN_TICK_PX = 80.0;
const size_t URL_CHARACTERS = 22; // beside a lane's name
const size_t LABEL_CHARACTERS = 40;
// A polyline takes no percentages, so its x values run from 0 to this number in a viewBox that is
// stretched to the plot's width. With one decimal each, the rounding is far below a pixel.
const double POSITION_UNITS = 100000.0; // across the position line's own box
const size_t TITLE_LINES = 25;          // of a cluster's tooltip
const size_t CROWDED_MARKS = 100;       // in one row: its commonest label goes
const double GAP_MS = 1500.0;           // position samples further apart break the line
const std::string DESTROYED = Browser::DESTROYED;

// The Page constructor hands these out in order and takes the index modulo 10, so the eleventh
// name shares the first one's colour. A change to the count here needs the same change there.
const char* const ELEMENT_COLOURS[] = { "#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2",
    "#7f7f7f", "#bcbd22", "#17becf" };

// Pairs a player state with its fill. The legend and the state bands both read this, so they
// cannot disagree on a colour.
struct StateStyle {
    int state;
    const char* colour;
};

// The legend lists the states in this order. A state that is absent here still gets a band, in
// StateColour()'s grey, but no legend entry.
const StateStyle STATE_STYLES[] = {
    { VORNSTBAPI_STATE_STOPPED, "#bdbdbd" },
    { VORNSTBAPI_STATE_INITIALIZING, "#ffb74d" },
    { VORNSTBAPI_STATE_BUFFERING, "#fff176" },
    { VORNSTBAPI_STATE_PLAYING, "#66bb6a" },
    { VORNSTBAPI_STATE_PAUSED, "#64b5f6" },
    { VORNSTBAPI_STATE_SEEKING, "#ba68c8" },
    { VORNSTBAPI_STATE_FINISHED, "#4db6ac" },
    { VORNSTBAPI_STATE_DEINITIALIZING, "#e57373" },
};

// A stretch of time for one of two uses: a state band fills `state` and leaves `element` empty, an
// ownership band fills `element` and leaves `state` at 0.
struct Interval {
    double startMs;
    double endMs;
    int state;           // player state, for state bands
    std::string element; // owner, for ownership bands
};

// A mark before clustering: a point in time with its tooltip.
struct Mark {
    // Row() sorts by this value and measures crowding from it. For a script step it is the start,
    // while a failure line stands at the step's end.
    double ms;
    double endMs; // an expectation's end of waiting; else ms
    std::string label;
    std::string title;
    // Marks merge only when this whole string is equal, so a failed command keeps a mark apart
    // from the met ones around it. StepShape() also reads the start of it to choose the shape.
    std::string kind;       // CSS class: "event", "command ok", ...
    // Goes into the tag as it is, so it must come from Attr(), which escapes the value and puts a
    // space in front. A merged group carries the attributes of its first mark only.
    std::string attributes; // data- attributes
};

// One decimal is enough for pixel values. Positions across the plot go through Percent() instead,
// which keeps more digits.
std::string Num(double value)
{
    return Escape::Number(value, 1);
}

std::string Percent(double fraction)
{
    // Three decimals of a percent are steps of 1/100000 of the plot, about 0.007 px on the nominal
    // 700.
    return Escape::Number(fraction * 100.0, 3) + "%";
}

// "sim://trailer?duration=30" in at most `length` characters, cut in the
// middle so that the scheme and the file name both stay.
std::string ShortenMiddle(const std::string& text, size_t length)
{
    // Lengths are counted in bytes, so text outside ASCII is cut earlier than its visible length
    // requires. Below 5 there would be too little left on either side of the ellipsis, and the
    // text is returned whole.
    if (text.size() <= length || length < 5)
        return text;
    // One place is kept for the ellipsis: for a length of 22 the head gets 10 and the tail 11.
    size_t head = (length - 1) / 2;
    size_t tail = length - 1 - head;
    // Never inside a UTF-8 sequence.
    while (head > 0 && (static_cast<unsigned char>(text[head]) & 0xC0) == 0x80)
        --head;
    // The tail's start moves forwards and the head's end moved backwards, so avoiding a split
    // character can only shorten the result.
    size_t from = text.size() - tail;
    while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80)
        ++from;
    return text.substr(0, head) + "\u2026" + text.substr(from);
}

std::vector<std::string> Words(const std::string& text)
{
    // Splits at spaces only. A run of spaces yields no empty words, because a word is stored only
    // when its end lies past its start.
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// A script line's mark: its verb and values without the element's name,
// the arguments of "new" or the required result: "seek 15", "volume 0.8",
// "rect 100 50 640 360".
std::string StepLabel(const RunStep& step)
{
    // With the element "a", "seek a 15 -> ok" gives "seek 15": the name is dropped at index 1, and
    // the loop stops at the arrow.
    std::vector<std::string> words = Words(step.text);
    std::string label;
    for (size_t index = 0; index < words.size(); ++index) {
        const std::string& word = words[index];
        if (word == "->" || word == "within" || word == "for")
            break;
        // The name is dropped only as the second word, so a later value that happens to equal it
        // stays. A word with "=" is dropped wherever it stands.
        if ((index == 1 && word == step.element) || word.find('=') != std::string::npos)
            continue;
        label += (label.empty() ? "" : " ") + word;
    }
    return ShortenMiddle(label, LABEL_CHARACTERS);
}

// The message of a diagnostic line, after its signature's "): ".
std::string LineMessage(const std::string& line)
{
    // The first "): " counts, so "Open(3): no data" gives "no data". A line without one is
    // returned whole, and the 3 skips the separator itself.
    size_t at = line.find("): ");
    return at == std::string::npos ? line : line.substr(at + 3);
}

std::string Attr(const char* name, const std::string& value)
{
    // The leading space lets calls be chained straight after a tag name or another attribute. Only
    // the value is escaped, so the name must be a plain literal.
    return std::string(" ") + name + "=\"" + Escape::Xml(value) + "\"";
}

std::string Title(const std::string& text)
{
    // As a child of an SVG shape this is what browsers show as its tooltip, so it must be written
    // inside the element it describes, before the closing tag.
    return "<title>" + Escape::Xml(text) + "</title>";
}

// The format follows the tick step as well as the moment, so neighbouring ticks can be told apart.
// With a step of 15 s, 90000 ms gives "90 s" and 150000 ms gives "2:30"; 3723000 ms gives
// "1:02:03".
std::string Duration(double ms, double stepMs)
{
    char text[32];
    double seconds = ms / 1000.0;
    // A log's times may span centuries; past 1e18 s no label means more.
    const long long whole = static_cast<long long>(std::min(seconds, 1e18));
    if (stepMs < 1000.0)
        std::snprintf(text, sizeof(text), "%.1f s", seconds);
    else if (stepMs < 60000.0 && ms < 120000.0)
        std::snprintf(text, sizeof(text), "%.0f s", seconds);
    else if (ms < 3600000.0)
        std::snprintf(text, sizeof(text), "%lld:%02lld", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof(text), "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

std::string Seconds(double ms)
{
    return Escape::Number(ms / 1000.0, 3) + " s";
}

const char* StateColour(int state)
{
    // A state without an entry in the table falls through to a light grey, so an unexpected value
    // still shows as a band.
    for (const StateStyle& style : STATE_STYLES) {
        if (style.state == state)
            return style.colour;
    }
    return "#eeeeee";
}

// Builds the whole document as one string. The constructor works out what several lanes share (end
// time, names, colours, intervals); after that the methods are const and turn times into text or
// markup. Each lane method gets its top edge from Html(), so the lanes do not know each other's
// positions.
class Page {
public:
    // The end time is kept finite and at least 1 ms because Fraction() divides by it. An empty run
    // therefore still gives a valid picture.
    explicit Page(const RunData& data)
        : m_Data(data)
        , m_EndMs(std::isfinite(data.wallMs) ? std::max(1.0, data.wallMs) : 1.0)
    {
        for (const RunElement& element : data.elements) {
            // A name that was created several times gets one lane and one colour, and lanes stand
            // in order of first creation in the list. The colour's index is the count of names
            // before this one is added.
            if (m_Colours.count(element.name) == 0) {
                m_Colours[element.name] = ELEMENT_COLOURS[m_Names.size() % 10];
                m_Names.push_back(element.name);
            }
        }
        // ElementLane() gives the position line what is left after 92 px of fixed rows: 40 px in
        // the tall lane, 12 px in the short one.
        m_LaneHeight = m_Names.size() <= 4 ? 132.0 : 104.0;
        // Both interval lists close their last entry at m_EndMs, so that member must have its
        // value before these calls.
        m_States = StateIntervals();
        m_Owners = OwnerIntervals();
    }

    std::string Html() const
    {
        // Must equal the sum of the lanes stacked below plus a 10 px margin. For two elements that
        // is 44 + 64 + 40 + 40 + 264 + 58 + 10 = 520. A new lane has to be added in both places.
        double height = AXIS_HEIGHT + PLAYER_HEIGHT + CALLS_HEIGHT + ERRORS_HEIGHT + m_LaneHeight * m_Names.size()
            + SCRIPT_HEIGHT + 10.0;
        std::string svg = "<div class=\"frame\"><svg class=\"timeline\" height=\"" + Num(height) + "\""
            + Attr("data-end-ms", Escape::Number(m_EndMs, 3)) + ">\n";
        svg += Axis(height);
        double top = AXIS_HEIGHT;
        svg += PlayerLane(top);
        top += PLAYER_HEIGHT;
        svg += CallsLane(top);
        top += CALLS_HEIGHT;
        svg += ErrorsLane(top);
        top += ERRORS_HEIGHT;
        // One lane per distinct name. A step that names an element missing from the data's list
        // gets no lane, but still appears in the tables below the picture.
        for (const std::string& name : m_Names) {
            svg += ElementLane(name, top);
            top += m_LaneHeight;
        }
        svg += ScriptLane(top);
        // Written last because SVG paints in document order: the dashed lines have to lie over the
        // lanes' backgrounds, which would cover them otherwise.
        svg += Handovers(height);
        svg += "</svg></div>\n";
        return Head() + Legend() + svg + Failures() + Lines() + "<pre class=\"summary\">"
            + Escape::Xml(m_Data.Summary()) + "</pre>\n</body>\n</html>\n";
    }

private:
    // Where `ms` lies across the plot, from 0 to 1.
    double Fraction(double ms) const
    {
        // Times before the start or past the end are pulled to the edges, so a late entry is drawn
        // at the right border instead of outside the plot.
        return std::min(std::max(ms, 0.0), m_EndMs) / m_EndMs;
    }

    std::string At(double ms) const
    {
        return Percent(Fraction(ms));
    }

    // Pixels of the nominal plot, for merging and thinning.
    double X(double ms) const
    {
        // For decisions only: what is written to the page is the percentage from At(), which
        // follows the real window width.
        return Fraction(ms) * NOMINAL_PLOT;
    }

    // The width from `startMs` to `endMs`, at least `minimumPx` of the
    // nominal plot.
    std::string Width(double startMs, double endMs, double minimumPx) const
    {
        // The floor keeps very short stretches visible: 0.5 px becomes 0.071% of the plot even
        // when start and end coincide.
        return Percent(std::max(minimumPx / NOMINAL_PLOT, Fraction(endMs) - Fraction(startMs)));
    }

    // A label at `ms`: rightwards, or leftwards near the plot's end.
    std::string Label(double ms, double y, const std::string& text, double offset, const std::string& style) const
    {
        // The width is an estimate from the byte count, so text outside ASCII counts as wider than
        // it is. A 20-character label with offset 4 takes 132 px and turns leftwards once X
        // exceeds 594.
        bool leftwards = X(ms) + offset + CHARACTER_PX * text.size() > NOMINAL_PLOT + RIGHT_PX - 4;
        return "<text x=\"" + At(ms) + "\" dx=\"" + Num(leftwards ? -offset : offset) + "\" y=\"" + Num(y) + "\""
            + (leftwards ? " text-anchor=\"end\"" : "") + style + ">" + Escape::Xml(text) + "</text>";
    }

    std::vector<Interval> StateIntervals() const
    {
        // A report holds until the next one, and the last until the end of the run. Before the
        // first report there is no band, because no state is known yet.
        std::vector<Interval> intervals;
        const std::vector<RunReport>& reports = m_Data.reports;
        for (size_t index = 0; index < reports.size(); ++index) {
            double end = index + 1 < reports.size() ? reports[index + 1].ms : m_EndMs;
            // Two reports at the same moment would give the first a band without length, so it is
            // dropped here. Width() would otherwise stretch it to its minimum and show a state
            // that took no time.
            if (end > reports[index].ms)
                intervals.push_back(Interval { reports[index].ms, end, reports[index].next, "" });
        }
        return intervals;
    }

    std::vector<Interval> OwnerIntervals() const
    {
        // An entry with an empty element means that the player was released. It ends the interval
        // before it, since that one's end is read from the next entry, but opens none of its own.
        std::vector<Interval> intervals;
        const std::vector<RunOwner>& owners = m_Data.owners;
        for (size_t index = 0; index < owners.size(); ++index) {
            double end = index + 1 < owners.size() ? owners[index + 1].ms : m_EndMs;
            if (!owners[index].element.empty())
                intervals.push_back(Interval { owners[index].ms, end, 0, owners[index].element });
        }
        return intervals;
    }

    std::string Head() const
    {
        // The names stand at negative x, in the SVG's left margin. They show only because the
        // SVG's overflow is visible, and the frame's hidden overflow clips what goes beyond its
        // border. The margin and width come from the same constants as the lane code and must stay
        // tied to them.
        return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>vbhost timeline: "
            + Escape::Xml(m_Data.source)
            + "</title>\n<style>\n"
              "body{font:13px sans-serif;margin:16px;color:#222;background:#fff}\n"
              "h1{font-size:18px;margin:0 0 4px}\n"
              ".meta{color:#555;margin-bottom:8px}\n"
              ".legend span{display:inline-block;margin-right:12px}\n"
              ".legend i{display:inline-block;width:14px;height:10px;margin-right:4px;border:1px solid #0003}\n"
              "div.frame{border:1px solid #ddd;background:#fff;padding-right:"
            + Num(RIGHT_PX)
            + "px;overflow:hidden}\n"
              "svg.timeline{display:block;width:calc(100% - "
            + Num(NAMES_PX) + "px);margin-left:" + Num(NAMES_PX)
            + "px;overflow:visible}\n"
              "svg text{font:11px sans-serif;fill:#222}\n"
              "svg .name{font:bold 12px sans-serif}\n"
              "svg .grid{stroke:#eee}\n"
              "svg .tick text{fill:#666}\n"
              "svg .state,svg .owner{stroke:#fff;stroke-width:0.5}\n"
              "svg .position{fill:none;stroke:#333;stroke-width:1.5}\n"
              "svg .durationline{stroke:#999;stroke-dasharray:4 3}\n"
              "svg .command line{stroke:#555}\n"
              "svg .command.met line{stroke:#2e7d32}\n"
              "svg .command.failed line,svg .failure line{stroke:#d32f2f;stroke-width:2}\n"
              "svg .expectation rect{fill:#90caf9}\n"
              "svg .expectation.failed rect{fill:#ef9a9a}\n"
              "svg .failure text{fill:#d32f2f;font-weight:bold}\n"
              "svg .handover line{stroke:#000;stroke-dasharray:6 3;stroke-width:1}\n"
              "svg .mark:hover{stroke:#000;stroke-width:2}\n"
              "svg g.event:hover text,svg g.command:hover text{font-weight:bold}\n"
              "svg .call line{stroke:#6d4c41}\n"
              "svg .call.failed line,svg .logerror line{stroke:#d32f2f;stroke-width:2}\n"
              "svg .unseen{fill:#888;font-style:italic}\n"
              "table.failures,table.lines{border-collapse:collapse;margin-top:12px}\n"
              "table.failures td{border:1px solid #ddd;padding:3px 6px;color:#b71c1c}\n"
              "table.lines th,table.lines td{border:1px solid #ddd;padding:2px 6px;text-align:left;"
              "vertical-align:top}\n"
              "table.lines td{overflow-wrap:anywhere}\n"
              "table.lines tr.failed td{color:#b71c1c;font-weight:bold}\n"
              "table.lines tr.met td:last-child{color:#2e7d32}\n"
              "pre.summary{background:#f6f6f6;padding:8px;display:inline-block}\n"
              "</style>\n</head>\n<body>\n<h1>vbhost timeline: "
            + Escape::Xml(m_Data.source) + "</h1>\n<div class=\"meta\">started " + Escape::Xml(m_Data.startedAt) + ", "
            + Escape::Xml(m_Data.axisLines != 0 ? std::to_string(m_Data.axisLines) + " lines"
                                                : Seconds(m_Data.wallMs) + " wall time")
            + ", " + std::to_string(m_Names.size()) + " element(s), vbhost " + Escape::Xml(m_Data.version) + "</div>\n"
            + (m_Data.axis.empty() ? "" : "<div class=\"meta axis\">" + Escape::Xml(m_Data.axis) + "</div>\n");
    }

    std::string Legend() const
    {
        // This text goes to the page without escaping, so the symbols are written as HTML
        // entities. Anything taken from the data would have to pass through Escape::Xml() first.
        std::string legend = "<div class=\"legend\">player: ";
        for (const StateStyle& style : STATE_STYLES)
            legend += std::string("<span><i style=\"background:") + style.colour + "\"></i>"
                + VornNames::StateName(style.state) + "</span>";
        legend += "<br>marks: <span>&#9660; browser event</span><span>| command (green: required result "
                  "met)</span><span>&#9644; expectation waiting (red: failed)</span><span>- - hand-over of the "
                  "player</span><span>line: position against the duration (dashed)</span><span>| player call (red: "
                  "failed)</span><span>| [ERROR] line</span></div>\n";
        return legend;
    }

    double TickStep() const
    {
        // The steps must rise, because the first one that fits is taken. For a run of 60 s, 5000
        // ms gives 58 px between ticks and is refused; 10000 ms gives 117 px and is used.
        static const double STEPS[] = { 100, 200, 500, 1000, 2000, 5000, 10000, 15000, 30000, 60000, 120000, 300000,
            600000, 900000, 1800000, 3600000, 7200000, 21600000, 43200000, 86400000 };
        for (double step : STEPS) {
            // On a line axis one line takes 1000 ms, so a smaller step would put several ticks on
            // the same line number.
            if (Spaced(step) && (m_Data.axisLines == 0 || step >= 1000.0))
                return step;
        }
        // Longer than the table: tens of days, hundreds, and so on.
        double step = STEPS[sizeof(STEPS) / sizeof(STEPS[0]) - 1];
        // Reached when even a day is too close, that is for runs above 8.75 days. It ends because
        // the end time is finite and the step grows tenfold each round.
        while (!Spaced(step))
            step *= 10.0;
        return step;
    }

    bool Spaced(double stepMs) const
    {
        // With 80 px per step, at most 8.75 steps fit on the plot, so the axis never gets more
        // than nine ticks including the one at 0.
        return stepMs * NOMINAL_PLOT / m_EndMs >= MIN_TICK_PX;
    }

    std::string Axis(double height) const
    {
        double step = TickStep();
        std::string axis = "<g class=\"axis\">\n";
        // The step is at least 80/700 of the end time, so adding it moves `ms` on even for
        // enormous spans, and the loop stays short.
        for (double ms = 0.0; ms <= m_EndMs; ms += step) {
            std::string x = At(ms);
            axis += "<g class=\"tick\"><line class=\"grid\" x1=\"" + x + "\" y1=\"28\" x2=\"" + x + "\" y2=\""
                + Num(height) + "\"/><text x=\"" + x + "\" y=\"22\" text-anchor=\"middle\">"
                + Escape::Xml(m_Data.axisLines != 0 ? Time(ms) : Duration(ms, step)) + "</text></g>\n";
        }
        return axis + "</g>\n";
    }

    std::string LaneFrame(const std::string& name, const std::string& kind, double top, double height,
        const std::string& tooltip) const
    {
        // Two rectangles are needed because the name column has a fixed pixel width left of x = 0,
        // while the plot's part is 100% of the SVG. No single width could express both.
        std::string fill = kind == "element" ? "#fcfcfc" : "#f4f4f4";
        return "<rect x=\"" + Num(-NAMES_PX) + "\" y=\"" + Num(top) + "\" width=\"" + Num(NAMES_PX) + "\" height=\""
            + Num(height) + "\" fill=\"" + fill + "\"/><rect x=\"0\" y=\"" + Num(top) + "\" width=\"100%\" height=\""
            + Num(height) + "\" fill=\"" + fill + "\"/><line x1=\"" + Num(-NAMES_PX) + "\" y1=\"" + Num(top + height)
            + "\" x2=\"100%\" y2=\"" + Num(top + height) + "\" stroke=\"#ddd\"/>\n<text class=\"name\" x=\""
            + Num(NameX()) + "\" y=\"" + Num(top + 18) + "\">" + Escape::Xml(name) + Title(tooltip) + "</text>\n";
    }

    std::string Band(const Interval& interval, double top, double height, const std::string& kind,
        const std::string& colour, const std::string& attributes, const std::string& tooltip) const
    {
        // The drawn position is clamped to the run, but the data attributes keep the times as
        // recorded. `attributes` must already be escaped, while the tooltip is escaped here.
        return "<rect class=\"" + kind + " mark\" x=\"" + At(interval.startMs) + "\" y=\"" + Num(top) + "\" width=\""
            + Width(interval.startMs, interval.endMs, 0.5) + "\" height=\"" + Num(height) + "\" fill=\"" + colour + "\""
            + Attr("data-start-ms", Escape::Number(interval.startMs, 3))
            + Attr("data-end-ms", Escape::Number(interval.endMs, 3)) + attributes + ">" + Title(tooltip) + "</rect>\n";
    }

    std::string StateBand(const Interval& interval, double top, double height, const std::string& element) const
    {
        // The name also becomes part of a CSS class. An empty `element` means the band belongs to
        // the player's own lane, and the owner is then left out of attributes and tooltip.
        std::string name = VornNames::StateName(interval.state);
        return Band(interval, top, height, "state state-" + name, StateColour(interval.state),
            Attr("data-state", name) + (element.empty() ? "" : Attr("data-element", element)),
            name + ": " + Time(interval.startMs) + " to " + Time(interval.endMs)
                + (element.empty() ? "" : " (" + element + " owns the player)"));
    }

    std::string PlayerLane(double top) const
    {
        std::string lane = "<g class=\"lane player\">\n"
            + LaneFrame("player", "player", top, PLAYER_HEIGHT, "the box's one player") + "<text x=\"" + Num(NameX())
            + "\" y=\"" + Num(top + 34) + "\">state</text><text x=\"" + Num(NameX()) + "\" y=\"" + Num(top + 54)
            + "\">owned by</text>\n";
        for (const Interval& interval : m_States)
            lane += StateBand(interval, top + 22, 16, "");
        for (const Interval& owner : m_Owners) {
            lane += Band(owner, top + 42, 16, "owner", Colour(owner.element), Attr("data-element", owner.element),
                owner.element + " owns the player from " + Time(owner.startMs) + " to " + Time(owner.endMs));
            // The name is written inside the band only where it fits. A name of 4 characters needs
            // more than 31.6 px, about 2.7 s in a run of 60 s; in shorter bands the tooltip has to
            // do.
            if (X(owner.endMs) - X(owner.startMs) > CHARACTER_PX * owner.element.size() + 6)
                lane += "<text x=\"" + At(owner.startMs) + "\" dx=\"3\" y=\"" + Num(top + 54)
                    + "\" style=\"fill:#fff\">" + Escape::Xml(owner.element) + "</text>\n";
        }
        return lane + "</g>\n";
    }

    // The player's state while `name` owned the player.
    std::string OwnedStates(const std::string& name, double top) const
    {
        std::string bands;
        for (const Interval& owner : m_Owners) {
            if (owner.element != name)
                continue;
            // A thin strip in the element's colour sits on top of the state bands, so ownership
            // still shows where no state had been reported.
            bands += Band(owner, top - 4, 4, "owned", Colour(name), Attr("data-element", name),
                name + " owns the player from " + Time(owner.startMs) + " to " + Time(owner.endMs));
            for (const Interval& state : m_States) {
                // The overlap of both stretches: a state from 2 s to 8 s and an owner from 5 s to
                // 20 s give 5 s to 8 s. Without an overlap the end is not after the start, and the
                // cut is skipped.
                Interval cut { std::max(state.startMs, owner.startMs), std::min(state.endMs, owner.endMs), state.state,
                    "" };
                if (cut.endMs > cut.startMs)
                    bands += StateBand(cut, top, 14, name);
            }
        }
        return bands;
    }

    // One line per life of the name: a script may make and destroy an
    // element of the same name again (in a repeat block).
    std::string Lives(const std::string& name, double top, std::string& url) const
    {
        std::string lives;
        for (const RunElement& element : m_Data.elements) {
            if (element.name != name)
                continue;
            // Handed back to ElementLane() for the lane's heading. With several lives, the last
            // one in the list decides which address is shown.
            url = element.url;
            // A negative time means that the element was not destroyed, so its line runs on to the
            // end of the picture.
            double destroyed = element.destroyedMs >= 0.0 ? element.destroyedMs : m_EndMs;
            lives += "<line x1=\"" + At(element.createdMs) + "\" y1=\"" + Num(top + 6) + "\" x2=\"" + At(destroyed)
                + "\" y2=\"" + Num(top + 6) + "\" stroke=\"" + Colour(name) + "\" stroke-width=\"2\""
                + Attr("class", "life") + Attr("data-start-ms", Escape::Number(element.createdMs, 3))
                + Attr("data-end-ms", Escape::Number(destroyed, 3)) + ">"
                + Title(name + " exists from " + Time(element.createdMs) + " to " + Time(destroyed)) + "</line>\n";
        }
        return lives;
    }

    std::string ElementLane(const std::string& name, double top) const
    {
        std::string url;
        // Called before the frame is built because the frame's tooltip needs the address that this
        // fills in. The lines themselves are added after the frame, whose background would cover
        // them otherwise.
        std::string lives = Lives(name, top, url);
        std::string lane = "<g class=\"lane element\"" + Attr("data-element", name) + ">\n"
            + LaneFrame(name, "element", top, m_LaneHeight, name + (url.empty() ? "" : ": " + url));
        lane += "<rect x=\"" + Num(-NAMES_PX) + "\" y=\"" + Num(top) + "\" width=\"5\" height=\"" + Num(m_LaneHeight)
            + "\" fill=\"" + Colour(name) + "\"/>\n";
        lane += "<text class=\"url\" x=\"" + Num(NameX()) + "\" y=\"" + Num(top + 34) + "\" style=\"fill:#666\">"
            + Escape::Xml(ShortenMiddle(url, URL_CHARACTERS)) + Title(url) + "</text>\n" + lives;
        lane += OwnedStates(name, top + 14);
        double positionTop = top + 38;
        // In a lane of 132 px the position line takes 38 to 78, events start at 82 and commands at
        // 108. In a lane of 104 px these are 38 to 50, 54 and 80. The gaps are small, so these
        // offsets have to move together.
        double positionHeight = m_LaneHeight - 92;
        lane += PositionLine(name, positionTop, positionHeight);
        lane += Row(EventMarks(name), top + m_LaneHeight - 50, "event");
        lane += Row(StepMarks(name), top + m_LaneHeight - 24, "command");
        lane += FailureLines(name, top, m_LaneHeight);
        return lane + "</g>\n";
    }

    std::string PositionLine(const std::string& name, double top, double height) const
    {
        std::vector<const RunSample*> samples;
        // The top of the graph is the longest duration or the furthest position, whichever is
        // larger, in seconds. A duration that is zero, negative or not finite counts as 0, so the
        // positions alone then set the scale.
        double scale = 0.0;
        for (const RunSample& sample : m_Data.samples) {
            if (sample.element != name || !std::isfinite(sample.position))
                continue;
            samples.push_back(&sample);
            double length = std::isfinite(sample.duration) && sample.duration > 0.0 ? sample.duration : 0.0;
            scale = std::max(scale, std::max(length, sample.position));
        }
        // A scale of 0 means that no position ever got above the start. There is nothing to plot
        // then, and the division further down would be by zero.
        if (samples.empty() || scale <= 0.0)
            return "";
        std::string line = "<line class=\"durationline\" x1=\"0\" y1=\"" + Num(top) + "\" x2=\"100%\" y2=\"" + Num(top)
            + "\"/><text x=\"-4\" y=\"" + Num(top + 4) + "\" text-anchor=\"end\">"
            + Escape::Xml(Duration(scale * 1000.0, 1000.0)) + "</text>\n";
        // Its own box stretched across the plot: a polyline has no
        // percentages.
        line += "<svg class=\"positions\" x=\"0\" y=\"" + Num(top) + "\" width=\"100%\" height=\"" + Num(height)
            + "\" viewBox=\"0 0 " + Num(POSITION_UNITS) + " " + Num(height)
            + "\" preserveAspectRatio=\"none\" overflow=\"visible\">\n";
        std::string points;
        double lastX = -1.0;
        double lastMs = -GAP_MS * 2;
        for (const RunSample* sample : samples) {
            double x = X(sample->ms);
            // Samples more than 1500 ms apart start a new polyline, so that no slope is drawn
            // across a stretch in which nothing was sampled.
            if (sample->ms - lastMs > GAP_MS && !points.empty()) {
                line += Polyline(points, name);
                points.clear();
            }
            // Updated before the thinning below, so gaps are measured between samples and not
            // between drawn points. In a run of an hour one pixel is about 5 s, and measuring from
            // the last drawn point would break the line at every step.
            lastMs = sample->ms;
            // Drops samples less than a nominal pixel after the last drawn one. The first point of
            // a new piece is kept regardless, or the piece would start late.
            if (x - lastX < 1.0 && !points.empty())
                continue;
            lastX = x;
            // SVG's y grows downwards, so position 0 lies at the bottom. Position 15 on a scale of
            // 30 in a height of 40 gives y = 20.
            double y = height * (1.0 - std::min(1.0, sample->position / scale));
            points += Num(Fraction(sample->ms) * POSITION_UNITS) + "," + Num(y) + " ";
        }
        return line + Polyline(points, name) + "</svg>\n";
    }

    static std::string Polyline(const std::string& points, const std::string& name)
    {
        if (points.empty())
            return "";
        // The box around the line is stretched in one direction only. Without the non-scaling
        // stroke the line's thickness would be distorted with it.
        return "<polyline class=\"position\" vector-effect=\"non-scaling-stroke\" points=\"" + points + "\">"
            + Title(name + ": position against the duration") + "</polyline>\n";
    }

    std::vector<Mark> EventMarks(const std::string& name) const
    {
        std::vector<Mark> marks;
        // After its destroy the browser names the element "NAME (destroyed)":
        // such an event is a fault worth seeing in the element's own lane.
        for (const RunEvent& event : m_Data.events) {
            // Both spellings are gathered in the lane of the plain name. The late ones carry the
            // suffix in their label too, so they do not count as the same label as the ordinary
            // events.
            bool afterDestroy = event.element == name + DESTROYED;
            if (event.element != name && !afterDestroy)
                continue;
            marks.push_back(Mark { event.ms, event.ms, event.type + (afterDestroy ? DESTROYED : ""),
                Time(event.ms) + " " + event.type + (event.duringCall ? " (during the call)" : "")
                    + (afterDestroy ? " after the element's destroy" : ""),
                "event", Attr("data-type", event.type) });
        }
        return marks;
    }

    std::vector<Mark> StepMarks(const std::string& name) const
    {
        std::vector<Mark> marks;
        for (const RunStep& step : m_Data.steps) {
            if (step.element != name)
                continue;
            // A failure wins over everything else. A step that was met is called "met" only if
            // something was checked; otherwise the plain kind stays and the mark keeps its neutral
            // colour.
            std::string kind = std::string(step.expectation ? "expectation" : "command")
                + (!step.met           ? " failed"
                        : step.checked ? " met"
                                       : "");
            std::string text = StepLabel(step);
            if (step.hasResult)
                text += " \u2192 " + std::to_string(step.result);
            marks.push_back(Mark { step.startMs, step.endMs, text,
                step.where + ": " + step.text + "\n" + Time(step.startMs) + " to " + Time(step.endMs) + ": "
                    + step.detail,
                kind,
                Attr("data-line", std::to_string(step.line)) + Attr("data-end-ms", Escape::Number(step.endMs, 3)) });
        }
        return marks;
    }

    // Marks in time order, merged where they crowd, labelled where there is
    // room. In a crowded row the commonest label (a stream of "progress")
    // is left to the tooltips, so that the rarer marks keep theirs.
    std::string Row(std::vector<Mark> marks, double top, const std::string& rowKind) const
    {
        // Stable, so marks with the same time keep the order of the run, in the tooltip as well as
        // in the choice of a cluster's first mark.
        std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.ms < b.ms; });
        std::string commonest = marks.size() > CROWDED_MARKS ? Commonest(marks) : "";
        std::string row;
        double labelEnd = -1.0;
        for (size_t first = 0; first < marks.size();) {
            size_t last = first;
            // The distance is taken from the cluster's first mark, not from its neighbour, so a
            // dense stream cannot chain into one endless cluster. Marks at 0, 3 and 6 px give one
            // cluster of two and a single one.
            while (last + 1 < marks.size() && X(marks[last + 1].ms) - X(marks[first].ms) < CLUSTER_PX
                && marks[last + 1].kind == marks[first].kind)
                ++last;
            row += Cluster(marks, first, last, top, rowKind, commonest, labelEnd);
            first = last + 1;
        }
        return row;
    }

    // The label of more than half of the marks, else empty.
    static std::string Commonest(const std::vector<Mark>& marks)
    {
        std::map<std::string, size_t> counts;
        for (const Mark& mark : marks) {
            // Returns as soon as a label has passed half: of 101 marks, at its 51st. No two labels
            // can both do so, so the answer does not depend on the order.
            if (++counts[mark.label] * 2 > marks.size())
                return mark.label;
        }
        return "";
    }

    std::string Cluster(const std::vector<Mark>& marks, size_t first, size_t last, double top,
        const std::string& rowKind, const std::string& commonest, double& labelEnd) const
    {
        const Mark& mark = marks[first];
        size_t count = last - first + 1;
        double x = X(mark.ms);
        std::string title;
        // The tooltip is cut at 25 entries and the rest is counted: 40 marks give 25 lines and
        // "... and 15 more".
        for (size_t index = first; index <= last && index - first < TITLE_LINES; ++index)
            title += (title.empty() ? "" : "\n") + marks[index].title;
        if (count > TITLE_LINES)
            title += "\n... and " + std::to_string(count - TITLE_LINES) + " more";
        const Mark* shown = nullptr;
        bool alike = true;
        for (size_t index = first; index <= last; ++index) {
            alike = alike && marks[index].label == mark.label;
            // The first label that is not the row's commonest speaks for the cluster. If there is
            // none, `shown` stays null and the cluster gets no text, only its shape and tooltip.
            if (shown == nullptr && marks[index].label != commonest)
                shown = &marks[index];
        }
        // Three equal marks read "3× seek 15". Mixed ones read "seek 15 +2", where the number
        // counts the other marks in the cluster.
        std::string label = shown == nullptr ? ""
            : count == 1                     ? shown->label
            : alike                          ? std::to_string(count) + "\u00d7 " + shown->label
                                             : shown->label + " +" + std::to_string(count - 1);
        std::string group = "<g class=\"" + mark.kind + (count > 1 ? " cluster" : "") + "\""
            + Attr("data-ms", Escape::Number(mark.ms, 3)) + Attr("data-count", std::to_string(count)) + mark.attributes
            + ">" + Title(title);
        if (rowKind == "event")
            // A box of its own at the mark's place: a path has no percentages.
            group += "<svg x=\"" + At(mark.ms) + "\" y=\"" + Num(top)
                + "\" overflow=\"visible\"><path class=\"mark\" d=\"M-5 0h10l-5 8z\" fill=\"#455a64\"/></svg>";
        else
            group += StepShape(marks, first, last, top);
        double width = CHARACTER_PX * label.size();
        // Must match the test in Label() for an offset of 4. If the two differed, the space
        // reserved here would lie on the other side of the mark from the text.
        bool atTheEnd = x + 4 + width > NOMINAL_PLOT + RIGHT_PX - 4; // written leftwards, inside the page
        double start = atTheEnd ? x - 4 - width : x + 4;
        // A label is left out when it would start less than 4 px after the previous one.
        // `labelEnd` is passed by reference and lives through the whole row, so clusters have to
        // be handled from left to right.
        if (!label.empty() && start >= labelEnd + 4) {
            group += Label(mark.ms, top + 19, label, 4, "");
            labelEnd = start + width;
        }
        return group + "</g>\n";
    }

    std::string StepShape(const std::vector<Mark>& marks, size_t first, size_t last, double top) const
    {
        const Mark& mark = marks[first];
        std::string shape;
        // The 11 is the length of "expectation", so "expectation failed" and "expectation met"
        // match too. Other kinds get only the short vertical line.
        if (mark.kind.compare(0, 11, "expectation") == 0) {
            double end = mark.ms;
            // The marks are sorted by start, so the longest wait may belong to any of them. The
            // bar has to reach the latest end.
            for (size_t index = first; index <= last; ++index)
                end = std::max(end, marks[index].endMs);
            shape += "<rect class=\"mark\" x=\"" + At(mark.ms) + "\" y=\"" + Num(top) + "\" width=\""
                + Width(mark.ms, end, 2.0) + "\" height=\"8\"/>";
        }
        return shape + "<line class=\"mark\" x1=\"" + At(mark.ms) + "\" y1=\"" + Num(top - 2) + "\" x2=\"" + At(mark.ms)
            + "\" y2=\"" + Num(top + 10) + "\"/>";
    }

    // Failed lines, never merged or left unlabelled.
    std::string FailureLines(const std::string& name, double top, double height) const
    {
        std::string lines;
        for (const RunStep& step : m_Data.steps) {
            // Drawn at the step's end, when the failure was known, and across the full lane. The
            // step's own mark stands at its start, so the two can lie far apart for a long wait.
            if (step.met || step.element != name)
                continue;
            std::string x = At(step.endMs);
            lines += "<g class=\"failure\"" + Attr("data-line", std::to_string(step.line))
                + Attr("data-ms", Escape::Number(step.endMs, 3)) + ">"
                + Title(step.where + ": " + step.text + ": " + step.detail) + "<line class=\"mark\" x1=\"" + x
                + "\" y1=\"" + Num(top + 2) + "\" x2=\"" + x + "\" y2=\"" + Num(top + height - 2) + "\"/>"
                + Label(step.endMs, top + 30, "\u2717 line " + std::to_string(step.line), 4, "") + "</g>\n";
        }
        return lines;
    }

    std::string ScriptLane(double top) const
    {
        // An empty name picks out the steps whose element is empty, both for the marks and for the
        // failure lines.
        return "<g class=\"lane script\">\n"
            + LaneFrame("script", "script", top, SCRIPT_HEIGHT, "script lines that name no element")
            + Row(StepMarks(""), top + 26, "command") + FailureLines("", top, SCRIPT_HEIGHT) + "</g>\n";
    }

    std::string Handovers(double height) const
    {
        std::string lines;
        // Reads the raw list and not the intervals, because a release has no interval but must
        // still show as a line.
        for (const RunOwner& owner : m_Data.owners) {
            std::string x = At(owner.ms);
            std::string text = owner.element.empty() ? "player released" : "player to " + owner.element;
            lines += "<g class=\"handover\"" + Attr("data-element", owner.element)
                + Attr("data-ms", Escape::Number(owner.ms, 3)) + ">" + Title(Time(owner.ms) + ": " + text)
                + "<line x1=\"" + x + "\" y1=\"" + Num(AXIS_HEIGHT) + "\" x2=\"" + x + "\" y2=\"" + Num(height) + "\"/>"
                + Label(owner.ms, AXIS_HEIGHT - 4, text, 3, "") + "</g>\n";
        }
        return lines;
    }

    std::string Failures() const
    {
        std::string rows;
        for (const RunStep& step : m_Data.steps) {
            if (!step.met)
                rows += "<tr><td>" + Escape::Xml(Time(step.endMs)) + "</td><td>" + Escape::Xml(step.where) + "</td><td>"
                    + Escape::Xml(step.text) + "</td><td>" + Escape::Xml(step.detail) + "</td></tr>\n";
        }
        // Without failures the table is left out completely. Lines() repeats the failed steps in
        // their place among the others.
        return rows.empty()
            ? ""
            : "<table class=\"failures\">\n<tr><td colspan=\"4\"><b>failed</b></td></tr>\n" + rows + "</table>\n";
    }

    // Every script line that ran, with what it saw, under the picture.
    std::string Lines() const
    {
        std::string rows;
        for (const RunStep& step : m_Data.steps) {
            // The same word serves as the row's CSS class and as the text of the last column, so a
            // new status needs a style as well.
            std::string status = !step.met ? "failed" : step.checked ? "met" : "ran";
            rows += "<tr class=\"" + status + "\"" + Attr("data-line", std::to_string(step.line)) + "><td>"
                + Escape::Xml(Time(step.startMs)) + "</td><td>" + Escape::Xml(step.where) + "</td><td>"
                + Escape::Xml(step.text) + "</td><td>" + Escape::Xml(step.detail) + "</td><td>" + status
                + "</td></tr>\n";
        }
        return "<table class=\"lines\">\n<tr><th>at</th><th>line</th><th>script</th><th>seen</th><th>result</th></tr>\n"
            + rows + "</table>\n";
    }

    // A moment as the axis counts it: seconds, or a line of the log.
    std::string Time(double ms) const
    {
        return m_Data.axisLines != 0 ? "line " + std::to_string(std::llround(ms / 1000.0)) : Seconds(ms);
    }

    // A lane without marks: none were seen, or none could be.
    static std::string Unseen(double top, const std::string& why)
    {
        return "<text class=\"unseen\" x=\"0\" dx=\"4\" y=\"" + Num(top) + "\">" + Escape::Xml(why) + "</text>\n";
    }

    std::string CallsLane(double top) const
    {
        std::vector<Mark> marks;
        for (const RunCall& call : m_Data.calls) {
            std::string text = call.text + " = " + std::to_string(call.result);
            // The label leaves out the result to save room, while the tooltip and the data
            // attribute have it. A result other than 0 counts as a failure.
            marks.push_back(Mark { call.ms, call.ms, ShortenMiddle(call.text, LABEL_CHARACTERS),
                Time(call.ms) + " " + text, call.result == 0 ? "call" : "call failed", Attr("data-call", text) });
        }
        std::string lane = "<g class=\"lane calls\">\n"
            + LaneFrame("player calls", "calls", top, CALLS_HEIGHT,
                "the plug-in's calls into the player library, but the frequent state and position reads");
        // Kept apart from an empty list: "none" would claim that no calls were made, when in fact
        // they were not recorded. The data may bring its own reason for that.
        if (!m_Data.callsSeen)
            return lane
                + Unseen(top + 24,
                    m_Data.callsUnseen.empty() ? "not recorded: only the simulator tells vbhost of the calls into it"
                                               : m_Data.callsUnseen)
                + "</g>\n";
        // "command" picks the vertical line as the shape in Cluster(). The colours come from the
        // marks' own kinds.
        return lane + (marks.empty() ? Unseen(top + 24, "none") : Row(marks, top + 14, "command")) + "</g>\n";
    }

    std::string ErrorsLane(double top) const
    {
        std::vector<Mark> marks;
        // The label has only the message, shortened, while the tooltip keeps the complete line
        // including its signature.
        for (const RunLogLine& line : m_Data.errors)
            marks.push_back(Mark { line.ms, line.ms, ShortenMiddle(LineMessage(line.text), LABEL_CHARACTERS),
                Time(line.ms) + " " + line.text, "logerror", "" });
        std::string lane = "<g class=\"lane errors\">\n"
            + LaneFrame("[ERROR] lines", "errors", top, ERRORS_HEIGHT, "the plug-in's [ERROR] lines");
        // As with the calls, lines that were not captured must not look like a run without errors.
        if (!m_Data.errorsSeen)
            return lane
                + Unseen(top + 24,
                    "not recorded: the plug-in's lines went straight to standard error (vbhost reads them with "
                    "--log FILE or --quiet)")
                + "</g>\n";
        return lane + (marks.empty() ? Unseen(top + 24, "none") : Row(marks, top + 14, "command")) + "</g>\n";
    }

    std::string Colour(const std::string& name) const
    {
        auto found = m_Colours.find(name);
        // An owner that is missing from the element list has no colour. Looking it up with find()
        // keeps this method const and gives black instead.
        return found == m_Colours.end() ? "#000000" : found->second;
    }

    static double NameX()
    {
        // This is -152: 8 px in from the left border of the name column, which starts at -160.
        return 8.0 - NAMES_PX;
    }

    // Only a reference, so the data must outlive the page. It must not change either, since the
    // intervals and names are taken from it once, in the constructor.
    const RunData& m_Data;
    // Declared after the data and given its value in the initialiser list, so the constructor's
    // body can already use it.
    double m_EndMs;
    double m_LaneHeight;
    // Distinct names in lane order. The map of colours sorts by name and could not give this order
    // back.
    std::vector<std::string> m_Names;
    std::map<std::string, std::string> m_Colours;
    std::vector<Interval> m_States;
    std::vector<Interval> m_Owners;
};

} // namespace

std::string TimelineWriter::Format(const RunData& data)
{
    // The page exists for this one expression. The returned string holds its own text, so nothing
    // in it refers to `data` afterwards.
    return Page(data).Html();
}
