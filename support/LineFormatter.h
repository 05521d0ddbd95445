// SPDX-License-Identifier: MIT
// The message of a diagnostic line without the C library's printf, for the
// conversions the plug-in's messages use: %s, %d, %i, %u (also with l and
// ll), %p, %f and %%, without flags, width or precision. Every line the
// plug-in writes is near one write(2) of its bytes, and printf's parse of
// the format and its conversion of each value would cost up to half of
// that again.
//
// What it writes is vsnprintf's text byte for byte, with the control
// characters of every %s argument escaped (see EscapeControl). Where it
// cannot be sure of that (another conversion, a null %p, a %f printf
// might round otherwise) it declines, and the caller uses the C library.
#ifndef SUPPORT_LINEFORMATTER_H
#define SUPPORT_LINEFORMATTER_H

#include <stdarg.h>
#include <stddef.h>

class LineFormatter {
public:
    // The message's length, written to out without a terminating null;
    // -1 when the format is not one taken here or the message needs more
    // than capacity bytes.
    static int Format(char* out, size_t capacity, const char* format, va_list arguments);

    // Text from the browser or the player (a type, an argument, a URL)
    // reaches lines through %s. A control character in it must not end the
    // line and make what follows pass for a line of the plug-in's own, so
    // every %s argument prints its control characters escaped: \n, \r and
    // \t as those escapes, the other bytes below 0x20 and 0x7f as \xHH.
    // Every other byte, the backslash included, prints as it is: a
    // backslash cannot end a line, and types and URLs keep the bytes that
    // integrators grep for. Formats are the plug-in's own literals and
    // print unchanged.
    static bool IsControl(char byte);
    // Writes the escape of a control byte to out (4 bytes at most); its length.
    static size_t EscapeControl(char byte, char* out);

    // printf's "%f" of value, byte for byte, into out (32 bytes suffice);
    // its length, or -1 when only printf can be sure of it.
    static int FormatFixed(char* out, double value);
};

#endif
