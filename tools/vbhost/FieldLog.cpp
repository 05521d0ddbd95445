// SPDX-License-Identifier: MIT
#include "FieldLog.h"

// Counts the items of one kind in a single pass, and turns the notes, in their stored order, into
// one text line each.
size_t FieldLog::Count(FieldKind kind) const
{
    size_t count = 0;
    for (const FieldItem& item : items)
        count += item.kind == kind ? 1 : 0;
    return count;
}

std::vector<std::string> FieldLog::NoteLines() const
{
    std::vector<std::string> lines;
    for (const FieldNote& note : notes)
        lines.push_back(
            "line " + std::to_string(note.line) + (note.guessed ? ": guessed: " : ": skipped: ") + note.why);
    return lines;
}
