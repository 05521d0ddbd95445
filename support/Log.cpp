#include "support/Log.h"

#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "support/LogSettings.h"

namespace {

// Most lines fit; a longer one is written in pieces under the same lock.
const int LINE_CAPACITY = 1024;

// The message of every command that passes a number on (volume, rate,
// position): formatted here, because printf's conversion of a double costs
// half a write(2) of the whole line.
const char* const NUMBER_MESSAGE = ": %f";
const double FIXED_LIMIT = 1e9;
const double MICROS_PER_UNIT = 1e6;

// printf's "%f" of value, byte for byte, when it can be had without
// printf: below 1e9 and with its seventh decimal not near a rounding tie,
// where the one rounded multiplication could decide otherwise than printf.
// The subtraction of the whole part is exact. -1 when printf must do it.
int FormatFixed(char* out, double value)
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

// Text from the browser or the player (a type, an argument, a URL) reaches
// lines through %s. A control character in it must not end the line and
// make what follows pass for a line of the plug-in's own, so every %s
// argument prints its control characters escaped: \n, \r and \t as those
// escapes, the other bytes below 0x20 and 0x7f as \xHH. Every other byte,
// the backslash included, prints as it is: a backslash cannot end a line,
// and types and URLs keep the bytes that integrators grep for. Formats are
// the plug-in's own literals and print unchanged.
bool IsControl(char byte)
{
    const unsigned char value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7f;
}

// Writes the escape of a control byte to out (4 bytes at most); its length.
size_t EscapeControl(char byte, char* out)
{
    static const char HEX_DIGITS[] = "0123456789abcdef";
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

// A line written in pieces: collected in a buffer that goes to the stream
// whenever it is full. The writer holds the stream's lock for the whole
// line, so the line still reaches the stream whole. Without a buffer
// (m_Buffer null) nothing is written: the walk below only looks.
struct LinePieces {
    char* m_Buffer;
    size_t m_Length;
    FILE* m_Stream;
};

void FlushPieces(LinePieces& pieces)
{
    fwrite(pieces.m_Buffer, 1, pieces.m_Length, pieces.m_Stream);
    pieces.m_Length = 0;
}

void AppendText(LinePieces& pieces, const char* text, size_t length)
{
    if (pieces.m_Buffer == NULL) {
        return;
    }
    for (size_t index = 0; index < length; ++index) {
        if (pieces.m_Length == static_cast<size_t>(LINE_CAPACITY)) {
            FlushPieces(pieces);
        }
        pieces.m_Buffer[pieces.m_Length++] = text[index];
    }
}

void AppendPadding(LinePieces& pieces, size_t count)
{
    for (size_t index = 0; index < count; ++index) {
        AppendText(pieces, " ", 1);
    }
}

// One conversion of a format, from its '%' to its conversion character.
struct Conversion {
    const char* m_End;
    char m_Type;
    // 'H' for hh, 'q' for ll, otherwise the modifier's letter; 0 for none.
    char m_Length;
    char m_Flags[8];
    // A '-' among the flags, or a negative width given as an argument.
    bool m_LeftAligned;
    bool m_WidthArgument;
    bool m_PrecisionArgument;
    int m_Width;
    int m_Precision;
};

const char* ParseNumber(const char* text, int& value)
{
    value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
    }
    return text;
}

const char* ParseLength(const char* text, char& length)
{
    length = 0;
    if ((*text == 'h' || *text == 'l') && text[1] == *text) {
        length = *text == 'h' ? 'H' : 'q';
        return text + 2;
    }
    if (*text != '\0' && strchr("hlLzjt", *text) != NULL) {
        length = *text;
        return text + 1;
    }
    return text;
}

// False for what the walk does not take: "%n", wide characters and
// strings, a broken conversion; the compiler's format check keeps them out
// of the plug-in's literals.
bool ParseConversion(const char* percent, Conversion& conversion)
{
    const char* text = percent + 1;
    size_t flags = 0;
    for (; *text != '\0' && strchr("-+ #0", *text) != NULL; ++text) {
        if (flags + 1 < sizeof(conversion.m_Flags)) {
            conversion.m_Flags[flags++] = *text;
        }
    }
    conversion.m_Flags[flags] = '\0';
    conversion.m_LeftAligned = strchr(conversion.m_Flags, '-') != NULL;
    conversion.m_WidthArgument = *text == '*';
    conversion.m_Width = 0;
    text = conversion.m_WidthArgument ? text + 1 : ParseNumber(text, conversion.m_Width);
    conversion.m_PrecisionArgument = false;
    conversion.m_Precision = -1;
    if (*text == '.') {
        conversion.m_PrecisionArgument = text[1] == '*';
        text = conversion.m_PrecisionArgument ? text + 2 : ParseNumber(text + 1, conversion.m_Precision);
    }
    text = ParseLength(text, conversion.m_Length);
    conversion.m_Type = *text;
    conversion.m_End = text + 1;
    if (*text == '\0' || strchr("diouxXeEfFgGaAcsp%", *text) == NULL) {
        return false;
    }
    return (*text != 's' && *text != 'c') || conversion.m_Length == 0;
}

// Width and precision given as arguments are taken in their order; a
// negative width aligns left, a negative precision counts as none.
void TakeWidthAndPrecision(Conversion& conversion, va_list* arguments)
{
    if (conversion.m_WidthArgument) {
        conversion.m_Width = va_arg(*arguments, int);
        if (conversion.m_Width < 0) {
            conversion.m_LeftAligned = true;
            conversion.m_Width = conversion.m_Width == INT_MIN ? INT_MAX : -conversion.m_Width;
        }
    }
    if (conversion.m_PrecisionArgument) {
        conversion.m_Precision = va_arg(*arguments, int);
    }
}

// The conversion spelled again, with its width and precision as numbers.
void SpellConversion(const Conversion& conversion, char* spelled, size_t capacity)
{
    static const char LENGTH_CODES[] = "Hhlq";
    static const char* const LENGTH_TEXTS[] = { "hh", "h", "l", "ll" };
    const char* code = conversion.m_Length != 0 ? strchr(LENGTH_CODES, conversion.m_Length) : NULL;
    char length[3] = { conversion.m_Length, '\0', '\0' };
    const char* lengthText = code != NULL ? LENGTH_TEXTS[code - LENGTH_CODES] : length;
    char width[16] = "";
    if (conversion.m_Width > 0) {
        snprintf(width, sizeof(width), "%d", conversion.m_Width);
    }
    char precision[16] = "";
    if (conversion.m_Precision >= 0) {
        snprintf(precision, sizeof(precision), ".%d", conversion.m_Precision);
    }
    const bool addLeft = conversion.m_LeftAligned && strchr(conversion.m_Flags, '-') == NULL;
    snprintf(spelled, capacity, "%%%s%s%s%s%s%c", addLeft ? "-" : "", conversion.m_Flags, width, precision, lengthText,
        conversion.m_Type);
}

// The C library's printing of one conversion with its value. A piece
// longer than the buffer (a huge width) goes to the stream on its own.
template <typename Value>
void AppendFormatted(LinePieces& pieces, const Conversion& conversion, Value value)
{
    if (pieces.m_Buffer == NULL) {
        return;
    }
    char spelled[64];
    SpellConversion(conversion, spelled, sizeof(spelled));
    char text[512];
    const int printed = snprintf(text, sizeof(text), spelled, value);
    if (printed < 0) {
        return;
    }
    if (static_cast<size_t>(printed) < sizeof(text)) {
        AppendText(pieces, text, static_cast<size_t>(printed));
        return;
    }
    FlushPieces(pieces);
    fprintf(pieces.m_Stream, spelled, value);
}

void AppendInteger(LinePieces& pieces, const Conversion& conversion, va_list* arguments)
{
    switch (conversion.m_Length) {
    case 'l':
        AppendFormatted(pieces, conversion, va_arg(*arguments, long));
        break;
    case 'q':
        AppendFormatted(pieces, conversion, va_arg(*arguments, long long));
        break;
    case 'z':
        AppendFormatted(pieces, conversion, va_arg(*arguments, size_t));
        break;
    case 'j':
        AppendFormatted(pieces, conversion, va_arg(*arguments, intmax_t));
        break;
    case 't':
        AppendFormatted(pieces, conversion, va_arg(*arguments, ptrdiff_t));
        break;
    default:
        AppendFormatted(pieces, conversion, va_arg(*arguments, int));
        break;
    }
}

// A string argument: the precision limits the bytes taken from it, the
// width pads what it prints as, escapes included. Whether it held a
// control character.
bool AppendString(LinePieces& pieces, const Conversion& conversion, const char* text)
{
    text = Log::Printable(text);
    size_t length = 0;
    size_t printed = 0;
    char escape[4];
    for (; text[length] != '\0' && (conversion.m_Precision < 0 || length < static_cast<size_t>(conversion.m_Precision));
         ++length) {
        printed += IsControl(text[length]) ? EscapeControl(text[length], escape) : 1;
    }
    const size_t width = static_cast<size_t>(conversion.m_Width);
    const size_t padding = width > printed ? width - printed : 0;
    if (!conversion.m_LeftAligned) {
        AppendPadding(pieces, padding);
    }
    for (size_t index = 0; index < length; ++index) {
        if (IsControl(text[index])) {
            AppendText(pieces, escape, EscapeControl(text[index], escape));
        } else {
            AppendText(pieces, text + index, 1);
        }
    }
    if (conversion.m_LeftAligned) {
        AppendPadding(pieces, padding);
    }
    return printed != length;
}

// Returns whether the argument was a string holding a control character.
bool AppendConversion(LinePieces& pieces, Conversion& conversion, va_list* arguments)
{
    TakeWidthAndPrecision(conversion, arguments);
    switch (conversion.m_Type) {
    case '%':
        AppendText(pieces, "%", 1);
        return false;
    case 's':
        return AppendString(pieces, conversion, va_arg(*arguments, const char*));
    case 'p':
        AppendFormatted(pieces, conversion, va_arg(*arguments, void*));
        return false;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (conversion.m_Length == 'L') {
            AppendFormatted(pieces, conversion, va_arg(*arguments, long double));
        } else {
            AppendFormatted(pieces, conversion, va_arg(*arguments, double));
        }
        return false;
    default:
        AppendInteger(pieces, conversion, arguments);
        return false;
    }
}

// Walks the format with its arguments, as printf does. With a buffer in
// pieces it appends the message, string arguments escaped; without one it
// only looks. Either way: whether a string argument held a control
// character. A conversion it does not take ends the walk, and the rest of
// the format is printed as text.
bool WalkMessage(LinePieces& pieces, const char* format, va_list arguments)
{
    va_list taken;
    va_copy(taken, arguments);
    bool control = false;
    const char* text = format;
    for (const char* percent = strchr(text, '%'); percent != NULL; percent = strchr(text, '%')) {
        AppendText(pieces, text, static_cast<size_t>(percent - text));
        text = percent;
        Conversion conversion;
        if (!ParseConversion(percent, conversion)) {
            break;
        }
        control = AppendConversion(pieces, conversion, &taken) || control;
        text = conversion.m_End;
    }
    AppendText(pieces, text, strlen(text));
    va_end(taken);
    return control;
}

bool ArgumentsHoldControl(const char* format, va_list arguments)
{
    LinePieces nowhere = { NULL, 0, NULL };
    return WalkMessage(nowhere, format, arguments);
}

int FormatMessage(char* out, int capacity, const char* format, va_list arguments)
{
    if (strcmp(format, NUMBER_MESSAGE) == 0 && capacity > 32) {
        va_list number;
        va_copy(number, arguments);
        const int length = FormatFixed(out + 2, va_arg(number, double));
        va_end(number);
        if (length >= 0) {
            out[0] = ':';
            out[1] = ' ';
            return length + 2;
        }
    }
    if (ArgumentsHoldControl(format, arguments)) {
        return -1;
    }
    return vsnprintf(out, static_cast<size_t>(capacity), format, arguments);
}

// Formats the whole line into one buffer so that it costs one write on the
// unbuffered stream. Returns the length, or -1 when it does not fit or
// must be written in pieces with its arguments escaped.
int FormatLine(char* line, const char* level, const char* signature, const char* format,
    va_list arguments)
{
    int length = 0;
    if (signature != NULL) {
        // Copied rather than printed: snprintf costs a tenth of the write.
        const size_t levelLength = strlen(level);
        const size_t signatureLength = strlen(signature);
        if (levelLength + 1 + signatureLength >= static_cast<size_t>(LINE_CAPACITY)) {
            return -1;
        }
        memcpy(line, level, levelLength);
        line[levelLength] = ' ';
        memcpy(line + levelLength + 1, signature, signatureLength);
        length = static_cast<int>(levelLength + 1 + signatureLength);
    }
    const int message = FormatMessage(line + length, LINE_CAPACITY - length, format, arguments);
    if (message < 0 || length + message + 1 >= LINE_CAPACITY) {
        return -1;
    }
    length += message;
    if (signature != NULL) {
        line[length++] = '\n';
    }
    return length;
}

// Called with the stream locked.
void WriteInPieces(FILE* stream, const char* level, const char* signature, const char* format, va_list arguments)
{
    char buffer[LINE_CAPACITY];
    LinePieces pieces = { buffer, 0, stream };
    if (signature != NULL) {
        AppendText(pieces, level, strlen(level));
        AppendText(pieces, " ", 1);
        AppendText(pieces, signature, strlen(signature));
    }
    WalkMessage(pieces, format, arguments);
    if (signature != NULL) {
        AppendText(pieces, "\n", 1);
    }
    FlushPieces(pieces);
}

void WriteLine(const char* level, const char* signature, const char* format, va_list arguments)
{
    char line[LINE_CAPACITY];
    va_list formatted;
    va_copy(formatted, arguments);
    const int length = FormatLine(line, level, signature, format, formatted);
    va_end(formatted);

    FILE* stream = LogSettings::Stream();
    flockfile(stream);
    if (length >= 0) {
        fwrite(line, 1, static_cast<size_t>(length), stream);
    } else {
        WriteInPieces(stream, level, signature, format, arguments);
    }
    funlockfile(stream);
}

} // namespace

// A line below the settings' level returns before its arguments are
// touched, so that it costs no formatting.
#define LOG_FORWARD(setting, level, signature, format)  \
    if (!LogSettings::Writes(LogSettings::setting)) {   \
        return;                                         \
    }                                                   \
    va_list arguments;                                  \
    va_start(arguments, format);                        \
    WriteLine(level, signature, format, arguments);     \
    va_end(arguments)

void Log::Error(const char* signature, const char* format, ...)
{
    LOG_FORWARD(LEVEL_ERROR, "[ERROR]", signature, format);
}

void Log::Info(const char* signature, const char* format, ...)
{
    LOG_FORWARD(LEVEL_INFO, "[INFO]", signature, format);
}

void Log::Debug(const char* signature, const char* format, ...)
{
    LOG_FORWARD(LEVEL_DEBUG, "[DEBUG]", signature, format);
}

void Log::Verbose(const char* signature, const char* format, ...)
{
    LOG_FORWARD(LEVEL_VERBOSE, "[VERBOSE]", signature, format);
}

void Log::Bare(const char* format, ...)
{
    LOG_FORWARD(LEVEL_DEBUG, NULL, NULL, format);
}

const char* Log::Printable(const char* text)
{
    return text != NULL ? text : "(null)";
}
