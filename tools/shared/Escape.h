// SPDX-License-Identifier: MIT
// Text made safe for the files the tools write (vbhost's trace, timeline
// and JUnit report, vornconform's JUnit report): JSON strings and XML/HTML.
#ifndef TOOLS_SHARED_ESCAPE_H
#define TOOLS_SHARED_ESCAPE_H

#include <string>

class Escape {
public:
    // A quoted JSON string; bytes below 0x20 as \u00XX.
    static std::string Json(const std::string& text);
    // Text or attribute value for XML and HTML; control characters but
    // tab and line feed, which XML does not allow, become '?'.
    static std::string Xml(const std::string& text);
    // A JSON or XML number: "null" for NaN and infinities where the
    // format has no spelling for them.
    static std::string Number(double value, int decimals);
};

#endif
