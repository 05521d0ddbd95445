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
// A 64-bit number in decimal with its sign, or "%f" below FIXED_LIMIT.
const size_t NUMBER_CAPACITY = 32;

// The part of the caller's buffer not yet written.
struct Output {
    char* m_Next;
    char* m_End;
};

bool AppendText(Output& output, const char* text, size_t length)
{
    if (static_cast<size_t>(output.m_End - output.m_Next) < length) {
        return false;
    }
    memcpy(output.m_Next, text, length);
    output.m_Next += length;
    return true;
}

// Digits are made from the last; a 32-bit value takes the 32-bit division,
// which a 32-bit processor has and the 64-bit one it does not.
bool AppendDecimal(Output& output, unsigned long long value, bool negative)
{
    char reversed[NUMBER_CAPACITY];
    size_t count = 0;
    for (; value > UINT_MAX; value /= 10) {
        reversed[count++] = static_cast<char>('0' + value % 10);
    }
    unsigned int low = static_cast<unsigned int>(value);
    do {
        reversed[count++] = static_cast<char>('0' + low % 10);
        low /= 10;
    } while (low != 0);
    if (negative) {
        reversed[count++] = '-';
    }
    char digits[NUMBER_CAPACITY];
    for (size_t index = 0; index < count; ++index) {
        digits[index] = reversed[count - 1 - index];
    }
    return AppendText(output, digits, count);
}

bool AppendSigned(Output& output, long long value)
{
    const unsigned long long magnitude
        = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    return AppendDecimal(output, magnitude, value < 0);
}

// The C libraries agree on "%p" of an address: "0x" and its hex digits.
// A null pointer prints as the library likes ("(nil)", "0"), so it is
// left to the library.
bool AppendPointer(Output& output, const void* pointer)
{
    if (pointer == NULL) {
        return false;
    }
    uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
    char text[NUMBER_CAPACITY];
    size_t count = sizeof(text);
    for (; value != 0; value >>= 4) {
        text[--count] = HEX_DIGITS[value & 0x0f];
    }
    text[--count] = 'x';
    text[--count] = '0';
    return AppendText(output, text + count, sizeof(text) - count);
}

bool AppendFixed(Output& output, double value)
{
    char text[NUMBER_CAPACITY];
    const int length = LineFormatter::FormatFixed(text, value);
    return length >= 0 && AppendText(output, text, static_cast<size_t>(length));
}

bool AppendEscaped(Output& output, const char* text)
{
    for (text = Log::Printable(text); *text != '\0'; ++text) {
        if (LineFormatter::IsControl(*text)) {
            char escape[4];
            if (!AppendText(output, escape, LineFormatter::EscapeControl(*text, escape))) {
                return false;
            }
        } else if (output.m_Next == output.m_End) {
            return false;
        } else {
            *output.m_Next++ = *text;
        }
    }
    return true;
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

// The conversion that follows a '%', appended with its argument; where
// the format goes on after it, or null when it is not one taken here or
// does not fit. An 'l' or "ll" is taken for the integers only.
const char* AppendConversion(Output& output, const char* conversion, va_list* arguments)
{
    int longs = 0;
    for (; *conversion == 'l' && longs < 2; ++conversion) {
        ++longs;
    }
    bool appended = false;
    switch (*conversion) {
    case 'd':
    case 'i':
        appended = AppendSigned(output, TakeSigned(longs, arguments));
        break;
    case 'u':
        appended = AppendDecimal(output, TakeUnsigned(longs, arguments), false);
        break;
    case 's':
        appended = longs == 0 && AppendEscaped(output, va_arg(*arguments, const char*));
        break;
    case 'p':
        appended = longs == 0 && AppendPointer(output, va_arg(*arguments, void*));
        break;
    case 'f':
        appended = longs == 0 && AppendFixed(output, va_arg(*arguments, double));
        break;
    case '%':
        appended = longs == 0 && AppendText(output, "%", 1);
        break;
    default:
        break;
    }
    return appended ? conversion + 1 : NULL;
}

bool AppendMessage(Output& output, const char* format, va_list* arguments)
{
    const char* text = format;
    for (const char* percent = strchr(text, '%'); percent != NULL; percent = strchr(text, '%')) {
        if (!AppendText(output, text, static_cast<size_t>(percent - text))) {
            return false;
        }
        text = AppendConversion(output, percent + 1, arguments);
        if (text == NULL) {
            return false;
        }
    }
    return AppendText(output, text, strlen(text));
}

} // namespace

int LineFormatter::Format(char* out, size_t capacity, const char* format, va_list arguments)
{
    Output output = { out, out + capacity };
    va_list taken;
    va_copy(taken, arguments);
    const bool appended = AppendMessage(output, format, &taken);
    va_end(taken);
    return appended ? static_cast<int>(output.m_Next - out) : -1;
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
