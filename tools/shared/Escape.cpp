// SPDX-License-Identifier: MIT
#include "Escape.h"

#include <cmath>
#include <cstdio>

namespace {

// The length of the UTF-8 sequence at `at` if it is a well-formed one
// (no overlong form, no surrogate, nothing above U+10FFFF), else 0.
// `xmlChar` is set to false for U+FFFE and U+FFFF, which XML does not allow.
std::size_t SequenceLength(const std::string& text, std::size_t at, bool& xmlChar)
{
    // Plain char may be signed, and a byte such as 0xC3 would then be negative and pass the ASCII
    // test below.
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    xmlChar = true;
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only begin overlong forms and 0xF5 upwards only codes above U+10FFFF.
    // They get 0, as does a continuation byte (0x80 to 0xBF) found where a lead byte belongs.
    std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF                ? 3
        : lead >= 0xF0 && lead <= 0xF4                ? 4
                                                      : 0;
    // Has to come before the loop, which reads up to text[at + length - 1]; a sequence cut off by
    // the end of the text stops here.
    if (length == 0 || at + length > text.size())
        return 0;
    // Keeps the lead byte's payload bits: the mask is 0x1F for two bytes, 0x0F for three and 0x07
    // for four.
    unsigned long code = lead & (0xFF >> (length + 1));
    for (std::size_t index = 1; index < length; ++index) {
        const unsigned char next = static_cast<unsigned char>(text[at + index]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits. For E2 82 AC the code goes from 0x2 to 0x82 to
        // 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length, the smallest code that needs that many bytes. E0 80 80 decodes to 0,
    // below 0x800, and is refused as overlong; ED A0 80 decodes to 0xD800 and is refused as a
    // surrogate.
    static const unsigned long SMALLEST[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    xmlChar = code != 0xFFFE && code != 0xFFFF;
    return length;
}

std::string Hex(unsigned char byte)
{
    // Four characters and the terminator fit; the byte 0x1B gives \x1b.
    char text[8];
    std::snprintf(text, sizeof(text), "\\x%02x", byte);
    return text;
}

bool IsControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// `plain` writes one character (a sequence of `length` bytes) of the text;
// every byte of what is not UTF-8 goes to `foreign`.
template <typename Plain, typename Foreign>
void ForEachCharacter(const std::string& text, bool forXml, Plain plain, Foreign foreign)
{
    // The loop header has no step: both paths in the body must move `at` forward, or the loop
    // would not end.
    for (std::size_t at = 0; at < text.size();) {
        bool xmlChar = true;
        std::size_t length = SequenceLength(text, at, xmlChar);
        // A malformed sequence gives up a single byte and decoding starts again at the next one,
        // so in FF 61 the letter a survives. A well-formed U+FFFE or U+FFFF in XML is passed to
        // `foreign` whole, as three bytes.
        if (length == 0 || (forXml && !xmlChar)) {
            for (std::size_t index = 0; index < (length == 0 ? 1 : length); ++index)
                foreign(static_cast<unsigned char>(text[at + index]));
            at += length == 0 ? 1 : length;
            continue;
        }
        plain(at, length);
        at += length;
    }
}

} // namespace

std::string Escape::Json(const std::string& text)
{
    std::string quoted = "\"";
    ForEachCharacter(
        text, false,
        [&](std::size_t at, std::size_t length) {
            // The first byte is enough to choose the case: a longer sequence begins at 0xC2 or
            // above and so matches none of the ASCII tests.
            const unsigned char character = static_cast<unsigned char>(text[at]);
            if (character == '"' || character == '\\') {
                quoted += '\\';
                quoted += static_cast<char>(character);
            } else if (character < 0x20) {
                char code[8];
                std::snprintf(code, sizeof(code), "\\u%04x", character);
                quoted += code;
            } else {
                quoted.append(text, at, length);
            }
        },
        [&](unsigned char byte) { quoted += "\\" + Hex(byte); });
    return quoted + "\"";
}

std::string Escape::Xml(const std::string& text)
{
    std::string escaped;
    ForEachCharacter(
        text, true,
        [&](std::size_t at, std::size_t length) {
            const unsigned char character = static_cast<unsigned char>(text[at]);
            // Each input character is handled once, so the ampersand of an entity written here is
            // not escaped again.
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
                // A carriage return is not among the exceptions and comes out as \x0d, and DEL as
                // \x7f.
                if (IsControl(character) && character != '\t' && character != '\n')
                    escaped += Hex(character);
                else
                    escaped.append(text, at, length);
            }
        },
        [&](unsigned char byte) { escaped += Hex(byte); });
    return escaped;
}

std::string Escape::Terminal(const std::string& text)
{
    std::string escaped;
    for (char byte : text) {
        const unsigned char value = static_cast<unsigned char>(byte);
        if (!IsControl(value))
            escaped += byte;
        else if (byte == '\n')
            escaped += "\\n";
        else if (byte == '\r')
            escaped += "\\r";
        else if (byte == '\t')
            escaped += "\\t";
        else
            escaped += Hex(value);
    }
    return escaped;
}

std::string Escape::Number(double value, int decimals)
{
    if (!std::isfinite(value))
        return "null";
    char text[64];
    // The precision comes from `decimals`: 2.5 with 3 decimals gives 2.500.
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}
