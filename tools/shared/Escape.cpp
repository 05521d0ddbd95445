// SPDX-License-Identifier: MIT
#include "Escape.h"

#include <cmath>
#include <cstdio>

// Builds text for JSON and XML output byte by byte, and formats doubles as decimal numbers. The
// three functions are independent and keep no state. Bytes from 0x80 up pass through as they are,
// so UTF-8 input comes out as UTF-8.
std::string Escape::Json(const std::string& text)
{
    std::string quoted = "\"";
    // Read as unsigned, because a signed char of 0x80 or more would be negative and count as below
    // 0x20.
    for (unsigned char character : text) {
        if (character == '"' || character == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(character);
        } else if (character < 0x20) {
            char code[8];
            std::snprintf(code, sizeof(code), "\\u%04x", character);
            quoted += code;
        } else {
            quoted += static_cast<char>(character);
        }
    }
    return quoted + "\"";
}

std::string Escape::Xml(const std::string& text)
{
    std::string escaped;
    for (unsigned char character : text) {
        switch (character) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += character < 0x20 && character != '\t' && character != '\n' ? '?' : static_cast<char>(character);
        }
    }
    return escaped;
}

std::string Escape::Number(double value, int decimals)
{
    if (!std::isfinite(value))
        return "null";
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}
