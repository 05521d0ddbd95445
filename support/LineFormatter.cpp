// SPDX-License-Identifier: MIT
#include "support/LineFormatter.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "support/Log.h"

namespace {

const double FIXED_LIMIT = 1e9;
const double MICROS_PER_UNIT = 1e6;
const char HEX_DIGITS[] = "0123456789abcdef";
// Room for a 64-bit number in decimal with its sign, a pointer in hex, or
// "%f" below FIXED_LIMIT.
const size_t NUMBER_CAPACITY = 24;

// Every Append function writes at next, never at or past end, and gives
// where the message goes on, or null when the message does not fit or is
// not one taken here. The position stays in a register: kept in a
// structure behind a reference it would be stored and loaded again for
// every byte.
// A piece of 4 to 16 bytes, the most of them, is copied as two words of
// fixed size that overlap, a few moves instead of a call.
template <typename Word>
void CopyAsTwoWords(char* out, const char* text, size_t length)
{
    Word first;
    Word last;
    memcpy(&first, text, sizeof(Word));
    memcpy(&last, text + length - sizeof(Word), sizeof(Word));
    memcpy(out, &first, sizeof(Word));
    memcpy(out + length - sizeof(Word), &last, sizeof(Word));
}

char* AppendText(char* next, const char* end, const char* text, size_t length)
{
    if (static_cast<size_t>(end - next) < length) {
        return nullptr;
    }
    if (length >= sizeof(uint64_t) && length <= 2 * sizeof(uint64_t)) {
        CopyAsTwoWords<uint64_t>(next, text, length);
    } else if (length >= sizeof(uint32_t) && length < sizeof(uint64_t)) {
        CopyAsTwoWords<uint32_t>(next, text, length);
    } else {
        memcpy(next, text, length);
    }
    return next + length;
}

// A number is made in the first half of a scratch block that ends where
// its last digit goes, and is copied with the whole half after it when the
// rest of the buffer takes that much: a copy of fixed length is a few
// moves, a call for the exact length costs as much as the digits. Bytes
// past the message in the caller's buffer are not part of it.
struct Scratch {
    char m_Text[2 * NUMBER_CAPACITY];
    char* m_First;

    Scratch()
        : m_First(m_Text + NUMBER_CAPACITY)
    {
    }
};

inline char* AppendScratch(char* next, const char* end, const Scratch& scratch)
{
    const size_t length = static_cast<size_t>(scratch.m_Text + NUMBER_CAPACITY - scratch.m_First);
    if (static_cast<size_t>(end - next) < NUMBER_CAPACITY) {
        return AppendText(next, end, scratch.m_First, length);
    }
    memcpy(next, scratch.m_First, NUMBER_CAPACITY);
    return next + length;
}

const char DIGIT_PAIRS[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                           "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                           "8081828384858687888990919293949596979899";

unsigned int DecimalDigits(unsigned int value)
{
    return 1 + (value >= 10) + (value >= 100) + (value >= 1000) + (value >= 10000) + (value >= 100000)
        + (value >= 1000000) + (value >= 10000000) + (value >= 100000000) + (value >= 1000000000);
}

// A value that fits in 32 bits, the numbers of nearly every line: its
// digits counted first, then written in place two at a time from the
// last, with the 32-bit division, which a 32-bit processor has.
char* AppendSmallDecimal(char* next, const char* end, unsigned int value, bool negative)
{
    const size_t length = DecimalDigits(value) + (negative ? 1 : 0);
    if (static_cast<size_t>(end - next) < length) {
        return nullptr;
    }
    *next = '-';
    char* digit = next + length;
    for (; value >= 100; value /= 100) {
        digit -= 2;
        memcpy(digit, DIGIT_PAIRS + 2 * static_cast<size_t>(value % 100), 2);
    }
    if (value >= 10) {
        memcpy(digit - 2, DIGIT_PAIRS + 2 * static_cast<size_t>(value), 2);
    } else {
        digit[-1] = static_cast<char>('0' + value);
    }
    return next + length;
}

// A larger one in a scratch block from the last digit.
char* AppendDecimal(char* next, const char* end, unsigned long long value, bool negative)
{
    if (value <= UINT_MAX) {
        return AppendSmallDecimal(next, end, static_cast<unsigned int>(value), negative);
    }
    Scratch scratch;
    char* first = scratch.m_First;
    for (; value != 0; value /= 10) {
        *--first = static_cast<char>('0' + value % 10);
    }
    if (negative) {
        *--first = '-';
    }
    scratch.m_First = first;
    return AppendScratch(next, end, scratch);
}

char* AppendSigned(char* next, const char* end, long long value)
{
    const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    return AppendDecimal(next, end, magnitude, value < 0);
}

char* AppendInt(char* next, const char* end, int value)
{
    const unsigned int magnitude = value < 0 ? 0U - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    return AppendSmallDecimal(next, end, magnitude, value < 0);
}

// The C libraries agree on "%p" of an address: "0x" and its hex digits.
// A null pointer prints as the library likes ("(nil)", "0"), so it is
// left to the library.
char* AppendPointer(char* next, const char* end, const void* pointer)
{
    if (pointer == nullptr) {
        return nullptr;
    }
    Scratch scratch;
    char* first = scratch.m_First;
    for (uintptr_t value = reinterpret_cast<uintptr_t>(pointer); value != 0; value >>= 4) {
        *--first = HEX_DIGITS[value & 0x0f];
    }
    *--first = 'x';
    *--first = '0';
    scratch.m_First = first;
    return AppendScratch(next, end, scratch);
}

char* AppendFixed(char* next, const char* end, double value)
{
    char text[NUMBER_CAPACITY];
    const int length = LineFormatter::FormatFixed(text, value);
    if (length < 0) {
        return nullptr;
    }
    Scratch scratch;
    scratch.m_First -= length;
    memcpy(scratch.m_First, text, static_cast<size_t>(length));
    return AppendScratch(next, end, scratch);
}

// Whether one of the eight bytes of word is a control byte: one below
// 0x20 (a byte that borrows when 0x20 is taken from it, and had no high
// bit) or one equal to 0x7f (a zero after the exclusive or).
template <typename Word>
bool HoldsControl(Word word)
{
    const Word ones = static_cast<Word>(0x0101010101010101ULL);
    const Word highs = static_cast<Word>(0x8080808080808080ULL);
    const Word deletes = word ^ (ones * 0x7f);
    return (((word - ones * 0x20) & ~word) | ((deletes - ones) & ~deletes)) & highs;
}

// Whether the 4 to 8 bytes of a short text hold a control byte: its
// first four and its last four, which overlap.
bool ShortHoldsControl(const char* text, size_t length)
{
    uint32_t first;
    uint32_t last;
    memcpy(&first, text, sizeof(first));
    memcpy(&last, text + length - sizeof(last), sizeof(last));
    return HoldsControl(first) || HoldsControl(last);
}

// How many bytes text starts with that print as they are: a URL or a
// banner is looked at eight bytes at a time, its last few bytes as the
// eight that end it; a short name as two words of four.
size_t PlainLength(const char* text, size_t length)
{
    if (length >= sizeof(uint32_t) && length < sizeof(uint64_t) && !ShortHoldsControl(text, length)) {
        return length;
    }
    uint64_t word;
    size_t plain = 0;
    for (; plain + sizeof(word) <= length; plain += sizeof(word)) {
        memcpy(&word, text + plain, sizeof(word));
        if (HoldsControl(word)) {
            break;
        }
    }
    if (plain + sizeof(word) > length && length >= sizeof(word)) {
        memcpy(&word, text + length - sizeof(word), sizeof(word));
        if (!HoldsControl(word)) {
            return length;
        }
    }
    while (plain < length && !LineFormatter::IsControl(text[plain])) {
        ++plain;
    }
    return plain;
}

char* AppendEscaped(char* next, const char* end, const char* text)
{
    text = Log::Printable(text);
    const char* const last = text + strlen(text);
    while (next != nullptr && text != last) {
        const size_t plain = PlainLength(text, static_cast<size_t>(last - text));
        next = AppendText(next, end, text, plain);
        text += plain;
        if (next != nullptr && text != last) {
            char escape[4];
            next = AppendText(next, end, escape, LineFormatter::EscapeControl(*text++, escape));
        }
    }
    return next;
}

long long TakeSigned(int longs, va_list* arguments)
{
    switch (longs) {
    case 0:
        return va_arg(*arguments, int);
    case 1:
        return va_arg(*arguments, long);
    default:
        return va_arg(*arguments, long long);
    }
}

unsigned long long TakeUnsigned(int longs, va_list* arguments)
{
    switch (longs) {
    case 0:
        return va_arg(*arguments, unsigned int);
    case 1:
        return va_arg(*arguments, unsigned long);
    default:
        return va_arg(*arguments, unsigned long long);
    }
}

// The conversion that *conversion points at, just after its '%', appended
// with its argument; *conversion is moved past it. An 'l' or "ll" is taken
// for the integers only. A plain %d, the commonest, is looked for first.
char* AppendConversion(char* next, const char* end, const char** conversion, va_list* arguments)
{
    const char* type = *conversion;
    if (*type == 'd') {
        *conversion = type + 1;
        return AppendInt(next, end, va_arg(*arguments, int));
    }
    int longs = 0;
    for (; *type == 'l' && longs < 2; ++type) {
        ++longs;
    }
    *conversion = type + 1;
    switch (*type) {
    case 'd':
    case 'i':
        return AppendSigned(next, end, TakeSigned(longs, arguments));
    case 'u':
        return AppendDecimal(next, end, TakeUnsigned(longs, arguments), false);
    case 's':
        return longs == 0 ? AppendEscaped(next, end, va_arg(*arguments, const char*)) : nullptr;
    case 'p':
        return longs == 0 ? AppendPointer(next, end, va_arg(*arguments, void*)) : nullptr;
    case 'f':
        return longs == 0 ? AppendFixed(next, end, va_arg(*arguments, double)) : nullptr;
    case '%':
        return longs == 0 ? AppendText(next, end, "%", 1) : nullptr;
    default:
        return nullptr;
    }
}

// The format's own text is copied byte by byte: its runs between
// conversions are a few bytes, shorter than a call to find them.
char* AppendMessage(char* next, const char* end, const char* format, va_list* arguments)
{
    const char* text = format;
    while (*text != '\0') {
        if (*text == '%') {
            ++text;
            next = AppendConversion(next, end, &text, arguments);
            if (next == nullptr) {
                return nullptr;
            }
        } else if (next == end) {
            return nullptr;
        } else {
            *next++ = *text++;
        }
    }
    return next;
}

} // namespace

int LineFormatter::Format(char* out, size_t capacity, const char* format, va_list arguments)
{
    va_list taken;
    va_copy(taken, arguments);
    const char* const next = AppendMessage(out, out + capacity, format, &taken);
    va_end(taken);
    return next != nullptr ? static_cast<int>(next - out) : -1;
}

bool LineFormatter::IsControl(char byte)
{
    const unsigned char value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7f;
}

size_t LineFormatter::EscapeControl(char byte, char* out)
{
    const unsigned char value = static_cast<unsigned char>(byte);
    out[0] = '\\';
    switch (byte) {
    case '\n':
        out[1] = 'n';
        return 2;
    case '\r':
        out[1] = 'r';
        return 2;
    case '\t':
        out[1] = 't';
        return 2;
    default:
        out[1] = 'x';
        out[2] = HEX_DIGITS[value >> 4];
        out[3] = HEX_DIGITS[value & 0x0f];
        return 4;
    }
}

// Below 1e9 and with its seventh decimal not near a rounding tie, where
// the one rounded multiplication could decide otherwise than printf. The
// subtraction of the whole part is exact.
int LineFormatter::FormatFixed(char* out, double value)
{
    const double magnitude = fabs(value);
    if (!(magnitude < FIXED_LIMIT)) {
        return -1;
    }
    unsigned long units = static_cast<unsigned long>(magnitude);
    const double scaled = (magnitude - static_cast<double>(units)) * MICROS_PER_UNIT;
    unsigned long fraction = static_cast<unsigned long>(scaled + 0.5);
    if (!(fabs(scaled - static_cast<double>(fraction)) < 0.499)) {
        return -1;
    }
    if (fraction == static_cast<unsigned long>(MICROS_PER_UNIT)) {
        ++units;
        fraction = 0;
    }
    char reversed[24];
    int count = 0;
    for (int digit = 0; digit < 6; ++digit, fraction /= 10) {
        reversed[count++] = static_cast<char>('0' + fraction % 10);
    }
    reversed[count++] = '.';
    do {
        reversed[count++] = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    int length = 0;
    if (signbit(value)) {
        out[length++] = '-';
    }
    while (count > 0) {
        out[length++] = reversed[--count];
    }
    return length;
}
