// SPDX-License-Identifier: MIT
#include "WellFormed.h"

#include <cstring>
#include <vector>

namespace {

// Carries the first fault found out of any depth of the recursive descent. Decode and both readers
// throw it, and Read and WellFormed::Utf8 catch it and hand its text to the caller, so the parsing
// methods need no error results: one that returns has accepted its piece and left the position
// just behind it.
struct Malformed {
    std::string why;
};

// The code point of the UTF-8 sequence at `at`, moving past it.
unsigned long Decode(const std::string& text, std::size_t& at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // Length 0 marks a byte that cannot lead: 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1
    // could only begin overlong forms, and from 0xF5 on the code would pass 0x10FFFF.
    std::size_t length = lead < 0x80   ? 1
        : lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF ? 3
        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                       : 0;
    if (length == 0 || at + length > text.size())
        throw Malformed { "no UTF-8 sequence at byte " + std::to_string(at) };
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    unsigned long code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t index = 1; index < length; ++index) {
        const unsigned char next = static_cast<unsigned char>(text[at + index]);
        if ((next & 0xC0) != 0x80)
            throw Malformed { "a cut UTF-8 sequence at byte " + std::to_string(at) };
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest code that needs that many bytes. E0 80 80 decodes to 0,
    // below 0x800, and is refused as overlong.
    static const unsigned long SMALLEST[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        throw Malformed { "an overlong, surrogate or too large sequence at byte " + std::to_string(at) };
    // Moved only on success, so a failure leaves the position at the lead byte, the one that the
    // messages name.
    at += length;
    return code;
}

// Recursive descent over one JSON text, which builds no values. Take and Expect skip blanks before
// they look; String, Word and Number start exactly at the position, so their callers skip blanks
// first.
class JsonReader {
public:
    explicit JsonReader(const std::string& text)
        : m_Text(text)
    {
    }

    void Document()
    {
        Value(0);
        Blanks();
        if (m_At != m_Text.size())
            Fail("text after the value");
    }

private:
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw Malformed { what + " at byte " + std::to_string(m_At) };
    }

    void Blanks()
    {
        // strchr also finds the terminating zero of its list, so a zero byte in the text needs the
        // extra test or it would pass as a blank.
        while (m_At < m_Text.size() && std::strchr(" \t\n\r", m_Text[m_At]) != nullptr && m_Text[m_At] != '\0')
            ++m_At;
    }

    bool Take(char wanted)
    {
        Blanks();
        if (m_At < m_Text.size() && m_Text[m_At] == wanted) {
            ++m_At;
            return true;
        }
        return false;
    }

    void Expect(char wanted)
    {
        if (!Take(wanted))
            Fail(std::string("'") + wanted + "' expected");
    }

    void Value(int depth)
    {
        // Bounds the recursion, and with it the stack that hostile nesting can use. The outermost
        // value has depth 0, so a number inside 64 arrays is still read and one inside 65 is
        // refused.
        if (depth > 64)
            Fail("nesting too deep");
        Blanks();
        if (m_At >= m_Text.size())
            Fail("a value expected");
        char first = m_Text[m_At];
        if (first == '{')
            Members(depth);
        else if (first == '[')
            Elements(depth);
        else if (first == '"')
            String();
        else if (!Word("true") && !Word("false") && !Word("null"))
            Number();
    }

    void Members(int depth)
    {
        Expect('{');
        if (Take('}'))
            return;
        do {
            Blanks();
            // A comma must be followed by another member: after {"a":1, a closing brace fails
            // here, as it is no string.
            String();
            Expect(':');
            Value(depth + 1);
        } while (Take(','));
        Expect('}');
    }

    void Elements(int depth)
    {
        Expect('[');
        if (Take(']'))
            return;
        // After a comma a value is required, so [1,] fails: the bracket is neither a word nor the
        // start of a number.
        do
            Value(depth + 1);
        while (Take(','));
        Expect(']');
    }

    bool Word(const char* word)
    {
        std::size_t length = std::strlen(word);
        // Moves on only for a full match, so the next word can be tried at the same place. Letters
        // behind the word are left for the caller, which refuses them: nullx fails at the x.
        if (m_Text.compare(m_At, length, word) != 0)
            return false;
        m_At += length;
        return true;
    }

    void String()
    {
        if (m_At >= m_Text.size() || m_Text[m_At] != '"')
            Fail("a string expected");
        ++m_At;
        for (;;) {
            if (m_At >= m_Text.size())
                Fail("an unterminated string");
            char character = m_Text[m_At];
            if (character == '"') {
                ++m_At;
                return;
            }
            if (static_cast<unsigned char>(character) < 0x20)
                Fail("a control character in a string");
            if (character == '\\') {
                Escaped();
                continue;
            }
            // Steps over a whole UTF-8 sequence, which also checks its bytes.
            Decode(m_Text, m_At);
        }
    }

    void Escaped()
    {
        ++m_At;
        if (m_At >= m_Text.size())
            Fail("a cut escape");
        char kind = m_Text[m_At++];
        // The same zero byte guard as in Blanks: strchr would otherwise accept a backslash
        // followed by a zero byte.
        if (std::strchr("\"\\/bfnrt", kind) != nullptr && kind != '\0')
            return;
        if (kind != 'u')
            Fail("an unknown escape");
        for (int digit = 0; digit < 4; ++digit, ++m_At) {
            if (m_At >= m_Text.size() || std::strchr("0123456789abcdefABCDEF", m_Text[m_At]) == nullptr
                || m_Text[m_At] == '\0')
                Fail("a \\u escape without four hex digits");
        }
    }

    void Digits()
    {
        std::size_t start = m_At;
        while (m_At < m_Text.size() && m_Text[m_At] >= '0' && m_Text[m_At] <= '9')
            ++m_At;
        if (m_At == start)
            Fail("a digit expected");
    }

    void Number()
    {
        if (m_At < m_Text.size() && m_Text[m_At] == '-')
            ++m_At;
        // A leading zero stands alone. In 01 the number ends after the 0, and the caller then
        // fails on the 1.
        if (m_At < m_Text.size() && m_Text[m_At] == '0')
            ++m_At;
        else
            Digits();
        if (m_At < m_Text.size() && m_Text[m_At] == '.') {
            ++m_At;
            Digits();
        }
        if (m_At < m_Text.size() && (m_Text[m_At] == 'e' || m_Text[m_At] == 'E')) {
            ++m_At;
            if (m_At < m_Text.size() && (m_Text[m_At] == '+' || m_Text[m_At] == '-'))
                ++m_At;
            Digits();
        }
    }

    // A reference, not a copy: the text must outlive the reader, as it does in Read.
    const std::string& m_Text;
    std::size_t m_At = 0;
};

// Recursive descent over an XML document with one root element, in which Element and Content call
// each other. Start tags are matched with end tags through the name kept in each Element call, so
// no separate stack is needed.
class XmlReader {
public:
    explicit XmlReader(const std::string& text)
        : m_Text(text)
    {
    }

    void Document()
    {
        // Done for the whole text first, so the parsing after it can step byte by byte without
        // checking UTF-8 again.
        Characters();
        // The declaration counts only at byte 0. After a leading blank it is taken for an element
        // and fails, since '?' cannot start a name.
        if (m_Text.compare(0, 5, "<?xml") == 0) {
            std::size_t end = m_Text.find("?>");
            if (end == std::string::npos)
                Fail("an unclosed declaration");
            m_At = end + 2;
        }
        Blanks();
        Element();
        Blanks();
        if (m_At != m_Text.size())
            Fail("text after the root element");
    }

private:
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw Malformed { what + " at byte " + std::to_string(m_At) };
    }

    // Every character one that XML 1.0 allows.
    void Characters()
    {
        for (std::size_t at = 0; at < m_Text.size();) {
            std::size_t start = at;
            unsigned long code = Decode(m_Text, at);
            // Surrogates and codes above 0x10FFFF never get here, as Decode has refused them.
            bool allowed = code == 0x9 || code == 0xA || code == 0xD
                || (code >= 0x20 && code != 0xFFFE && code != 0xFFFF);
            if (!allowed)
                throw Malformed { "a character XML does not allow at byte " + std::to_string(start) };
        }
    }

    void Blanks()
    {
        while (m_At < m_Text.size() && std::strchr(" \t\n\r", m_Text[m_At]) != nullptr && m_Text[m_At] != '\0')
            ++m_At;
    }

    // Names are ASCII only here; digits, '-' and '.' may not come first.
    static bool NameCharacter(char character, bool first)
    {
        bool letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
            || character == '_' || character == ':';
        return letter || (!first && ((character >= '0' && character <= '9') || character == '-' || character == '.'));
    }

    std::string Name()
    {
        std::size_t start = m_At;
        while (m_At < m_Text.size() && NameCharacter(m_Text[m_At], m_At == start))
            ++m_At;
        if (m_At == start)
            Fail("a name expected");
        return m_Text.substr(start, m_At - start);
    }

    void Reference()
    {
        std::size_t end = m_Text.find(';', m_At);
        if (end == std::string::npos)
            Fail("an unterminated reference");
        // Starts at the '&': for &amp; at byte 0 the ';' is at 4, which leaves the three
        // characters of amp.
        std::string name = m_Text.substr(m_At + 1, end - m_At - 1);
        static const char* const KNOWN[] = { "amp", "lt", "gt", "quot", "apos" };
        bool known = false;
        for (const char* entity : KNOWN)
            known = known || name == entity;
        // The size test comes first, so name[1] exists when it is read. For #x41 the search for a
        // wrong digit starts at 2, for #65 at 1; the last test refuses #x, which has no digits.
        bool numeric = name.size() > 1 && name[0] == '#'
            && name.find_first_not_of(name[1] == 'x' ? "0123456789abcdefABCDEF" : "0123456789", name[1] == 'x' ? 2 : 1)
                == std::string::npos
            && name.size() > (name[1] == 'x' ? 2u : 1u);
        if (!known && !numeric)
            Fail("an unknown reference '&" + name + ";'");
        m_At = end + 1;
    }

    void Attributes()
    {
        std::vector<std::string> names;
        for (;;) {
            Blanks();
            // The end of the tag is left unread, because Element has to tell "/>" from ">".
            if (m_At >= m_Text.size() || m_Text[m_At] == '>' || m_Text[m_At] == '/')
                return;
            std::string name = Name();
            for (const std::string& seen : names) {
                if (seen == name)
                    Fail("the attribute " + name + " twice");
            }
            names.push_back(name);
            Blanks();
            if (m_At >= m_Text.size() || m_Text[m_At++] != '=')
                Fail("'=' expected");
            Blanks();
            // At the end of the text the quote becomes a zero byte, which fails the next test
            // instead of reading past the end.
            char quote = m_At < m_Text.size() ? m_Text[m_At++] : '\0';
            if (quote != '"' && quote != '\'')
                Fail("a quoted value expected");
            while (m_At < m_Text.size() && m_Text[m_At] != quote) {
                if (m_Text[m_At] == '<')
                    Fail("'<' in an attribute value");
                if (m_Text[m_At] == '&')
                    Reference();
                else
                    ++m_At;
            }
            if (m_At >= m_Text.size())
                Fail("an unterminated attribute value");
            ++m_At;
        }
    }

    void Element()
    {
        if (m_At >= m_Text.size() || m_Text[m_At] != '<')
            Fail("an element expected");
        ++m_At;
        std::string name = Name();
        Attributes();
        if (m_Text.compare(m_At, 2, "/>") == 0) {
            m_At += 2;
            return;
        }
        if (m_At >= m_Text.size() || m_Text[m_At] != '>')
            Fail("'>' expected");
        ++m_At;
        Content();
        // Content stops at "</" or at the end of the text, so this fails only for an element that
        // was never closed.
        if (m_Text.compare(m_At, 2, "</") != 0)
            Fail("the end of " + name + " expected");
        m_At += 2;
        // In <a><b></a> the inner element meets the end tag of a and fails here.
        if (Name() != name)
            Fail("the end tag of another element than " + name);
        Blanks();
        if (m_At >= m_Text.size() || m_Text[m_At] != '>')
            Fail("'>' expected");
        ++m_At;
    }

    void Content()
    {
        while (m_At < m_Text.size()) {
            char character = m_Text[m_At];
            if (character == '&') {
                Reference();
            } else if (character == '<') {
                if (m_Text.compare(m_At, 2, "</") == 0)
                    return;
                // Any other '<' has to open a child element, so a comment or a CDATA section fails
                // for want of a name.
                Element();
            } else {
                ++m_At;
            }
        }
    }

    const std::string& m_Text;
    std::size_t m_At = 0;
};

// Runs one reader over the text and turns its exception into a result. why is written only on
// failure and otherwise keeps what the caller had in it.
template <typename Reader>
bool Read(const std::string& text, std::string& why)
{
    try {
        Reader(text).Document();
        return true;
    } catch (const Malformed& malformed) {
        why = malformed.why;
        return false;
    }
}

} // namespace

bool WellFormed::Json(const std::string& text, std::string& why)
{
    return Read<JsonReader>(text, why);
}

bool WellFormed::Xml(const std::string& text, std::string& why)
{
    return Read<XmlReader>(text, why);
}

// Needs no reader: decoding sequence after sequence to the end is the whole check. An empty text
// passes, unlike in Json and Xml, which require a value or a root element.
bool WellFormed::Utf8(const std::string& text, std::string& why)
{
    try {
        for (std::size_t at = 0; at < text.size();)
            Decode(text, at);
        return true;
    } catch (const Malformed& malformed) {
        why = malformed.why;
        return false;
    }
}
