// SPDX-License-Identifier: MIT
// The look-up behind the ...String functions: the name of a value in a
// table of names indexed by the value, "unknown" for any value outside the
// table.
#ifndef SUPPORT_NAMETABLE_H
#define SUPPORT_NAMETABLE_H

#include <stddef.h>

class NameTable {
public:
    // Negative values turn into large unsigned numbers and so fall outside
    // the table as well.
    template <typename Value, size_t Count>
    static const char* NameOf(const char* const (&names)[Count], Value value)
    {
        const unsigned index = static_cast<unsigned>(value);
        return index < Count ? names[index] : "unknown";
    }
};

#endif
