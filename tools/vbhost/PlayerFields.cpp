// SPDX-License-Identifier: MIT
#include "PlayerFields.h"

#include <cstring>

namespace {

// Maps the field names a script may use to values in the simulator's status record. Find looks a
// name up in one table, and the entry's `read` function then copies that field out as doubles, so
// callers can treat single numbers and rectangles alike. Each reader replaces what the vector held
// before.
void Ints(std::vector<double>& values, const int* ints, int count)
{
    values.assign(ints, ints + count);
}

// `count` must equal the number of values the reader stores: "window" declares 4 and copies 4
// ints. A script is asked for that many values.
const PlayerFields::Field FIELDS[] = {
    { "state", 1, true, [](const VornSimStatus& s, std::vector<double>& v) { v = { double(s.state) }; } },
    { "position", 1, false, [](const VornSimStatus& s, std::vector<double>& v) { v = { s.positionSeconds }; } },
    { "duration", 1, false, [](const VornSimStatus& s, std::vector<double>& v) { v = { s.durationSeconds }; } },
    { "volume", 1, false, [](const VornSimStatus& s, std::vector<double>& v) { v = { double(s.volume) }; } },
    { "muted", 1, false, [](const VornSimStatus& s, std::vector<double>& v) { v = { double(s.muted) }; } },
    { "speed", 1, false, [](const VornSimStatus& s, std::vector<double>& v) { v = { double(s.speed) }; } },
    { "window", 4, false, [](const VornSimStatus& s, std::vector<double>& v) { Ints(v, s.windowRect, 4); } },
    { "clip", 4, false, [](const VornSimStatus& s, std::vector<double>& v) { Ints(v, s.clipRect, 4); } },
    { "colorkey", 3, false, [](const VornSimStatus& s, std::vector<double>& v) { Ints(v, s.colorKey, 3); } },
    { "screen", 1, false, [](const VornSimStatus& s, std::vector<double>& v) { v = { double(s.screenSize) }; } },
    { "videomode", 1, false, [](const VornSimStatus& s, std::vector<double>& v) { v = { double(s.videoMode) }; } },
    { "live", 1, false, [](const VornSimStatus& s, std::vector<double>& v) { v = { double(s.live) }; } },
};

} // namespace

const PlayerFields::Field* PlayerFields::Find(const char* name)
{
    for (const Field& field : FIELDS) {
        if (std::strcmp(field.name, name) == 0)
            return &field;
    }
    return nullptr;
}

// Written by hand in the table's order. A field added to FIELDS has to be added here too, or
// messages will not list it.
const char* PlayerFields::Names()
{
    return "state, position, duration, volume, muted, speed, window, clip, colorkey, screen, videomode, live";
}
