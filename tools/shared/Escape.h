// SPDX-License-Identifier: MIT
// Text made safe for where the tools write it: JSON strings and XML/HTML
// (vbhost's trace, timeline and JUnit report, vornconform's JUnit report)
// and the lines on a terminal. Text that the tools were given (script
// bytes, element names, URLs, library paths) may hold any bytes.
//
// Bytes that are not UTF-8 (a stray 0xFF, a cut sequence, an overlong or
// a surrogate) and control characters are written as the plug-in's lines
// write control characters: "\xHH" for each byte, "\n", "\r", "\t" where
// the format has no place for them. A backslash stays a backslash.
#ifndef TOOLS_SHARED_ESCAPE_H
#define TOOLS_SHARED_ESCAPE_H

#include <string>

class Escape {
public:
    // A quoted JSON string: '"' and '\' escaped, control characters as
    // \u00XX, bytes that are not UTF-8 as the six characters "\\xHH".
    static std::string Json(const std::string& text);
    // Text or attribute value for XML and HTML: markup characters as
    // entities, tab and line feed kept, other control characters and bytes
    // that are not UTF-8 (or not characters XML allows) as "\xHH".
    static std::string Xml(const std::string& text);
    // One line for a terminal: every control character escaped, so that
    // no given text can end the line, move the cursor or pass for a line
    // of the tool's own; a NUL prints as "\x00" instead of ending it.
    static std::string Terminal(const std::string& text);
    // A JSON or XML number: "null" for NaN and infinities where the
    // format has no spelling for them.
    static std::string Number(double value, int decimals);
};

#endif
