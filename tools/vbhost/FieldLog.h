// SPDX-License-Identifier: MIT
// What a diagnostic log of the plug-in says happened, as LogReader rebuilds
// it: the video elements, and in the log's order the browser's calls, the
// player's reports, the events given to the browser and the [ERROR] lines;
// with a note for every line that was skipped or had to be guessed.
#ifndef TOOLS_VBHOST_FIELDLOG_H
#define TOOLS_VBHOST_FIELDLOG_H

#include <string>
#include <utility>
#include <vector>

enum class FieldKind { Call, Report, Event, Error };

struct FieldItem {
    FieldKind kind = FieldKind::Call;
    int line = 0;          // in the log, from 1
    double seconds = -1.0; // since VideoInitialize; negative: the line had no time
    std::string element;   // empty: none (a report, canplay) or not known
    // Call: "new", "destroy", "play", "pause", "seek", "volume", "rate",
    // "rect" or "canplay", with the call's numbers and, for new, its
    // argument names and values; canplay's type and codecs in words.
    std::string call;
    std::vector<double> numbers;
    std::vector<std::pair<std::string, std::string>> arguments;
    std::vector<std::string> words;
    int result = 0; // canplay: 1 yes, 0 no (the only call whose result is written)
    bool hasResult = false;
    // Report: the player's states and event, as vornstbapi.h numbers them.
    int previous = 0;
    int next = 0;
    int event = 0;
    // Event: the browser event (ovb_backend.h's OVB_EventType).
    int type = -1;
    bool duringCall = false;
    // Error: the line after its level tag.
    std::string text;
};

struct FieldElement {
    std::string name; // "v1", "v2", ... in the order they were made
    std::string url;
    std::string instance; // the plug-in's address for it, as logged
    int createdLine = 0;
    int destroyedLine = 0; // 0: not destroyed in the log
};

struct FieldNote {
    int line = 0;
    bool guessed = false; // read with a guess, rather than skipped
    std::string why;
};

struct FieldLog {
    bool timed = false; // the lines carry times
    size_t lines = 0;
    std::vector<FieldElement> elements;
    std::vector<FieldItem> items;
    std::vector<FieldNote> notes;

    size_t Count(FieldKind kind) const;
    // "line 12: skipped: why" / "line 12: guessed: why", one per note.
    std::vector<std::string> NoteLines() const;
};

#endif
