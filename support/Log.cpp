// SPDX-License-Identifier: MIT
#include "support/Log.h"

#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <string.h>
#include <unistd.h>

#include "support/LineFormatter.h"
#include "support/LogSettings.h"

namespace {

// Most lines fit; a longer one is written in pieces under the same lock.
const int LINE_CAPACITY = 1024;

// Called with the stream locked. On an unbuffered stream (standard error
// as the browser leaves it) fwrite hands the bytes to one write(2)
// anyway, after layers that cost a sixth of the write; so the bytes go to
// write(2) directly whenever nothing waits in the stream's buffer. A
// stream with output pending, or without a file descriptor, keeps fwrite,
// so that what reaches the file stays in order. Like fwrite, a short
// write goes on with the rest. False, with errno, when the bytes could not
// all be written.
bool WriteToStream(FILE* stream, const char* text, size_t length)
{
    const int descriptor = fileno(stream);
    if (descriptor < 0 || __fpending(stream) != 0) {
        return fwrite(text, 1, length, stream) == length;
    }
    while (length > 0) {
        const ssize_t written = write(descriptor, text, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// A line written in pieces: collected in a buffer that goes to the stream
// whenever it is full. The writer holds the stream's lock for the whole
// line, so the line still reaches the stream whole. Without a buffer
// (m_Buffer null) nothing is written: the walk below only looks.
// m_Error keeps the errno of the first piece that could not be written.
struct LinePieces {
    char* m_Buffer;
    size_t m_Length;
    FILE* m_Stream;
    int m_Error;
};

void KeepError(LinePieces& pieces, bool written)
{
    if (!written && pieces.m_Error == 0) {
        pieces.m_Error = errno != 0 ? errno : EIO;
    }
}

void FlushPieces(LinePieces& pieces)
{
    KeepError(pieces, WriteToStream(pieces.m_Stream, pieces.m_Buffer, pieces.m_Length));
    pieces.m_Length = 0;
}

void AppendText(LinePieces& pieces, const char* text, size_t length)
{
    if (pieces.m_Buffer == nullptr) {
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
    if (*text != '\0' && strchr("hlLzjt", *text) != nullptr) {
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
    for (; *text != '\0' && strchr("-+ #0", *text) != nullptr; ++text) {
        if (flags + 1 < sizeof(conversion.m_Flags)) {
            conversion.m_Flags[flags++] = *text;
        }
    }
    conversion.m_Flags[flags] = '\0';
    conversion.m_LeftAligned = strchr(conversion.m_Flags, '-') != nullptr;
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
    if (*text == '\0' || strchr("diouxXeEfFgGaAcsp%", *text) == nullptr) {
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
    const char* code = conversion.m_Length != 0 ? strchr(LENGTH_CODES, conversion.m_Length) : nullptr;
    char length[3] = { conversion.m_Length, '\0', '\0' };
    const char* lengthText = code != nullptr ? LENGTH_TEXTS[code - LENGTH_CODES] : length;
    char width[16] = "";
    if (conversion.m_Width > 0) {
        snprintf(width, sizeof(width), "%d", conversion.m_Width);
    }
    char precision[16] = "";
    if (conversion.m_Precision >= 0) {
        snprintf(precision, sizeof(precision), ".%d", conversion.m_Precision);
    }
    const bool addLeft = conversion.m_LeftAligned && strchr(conversion.m_Flags, '-') == nullptr;
    snprintf(spelled, capacity, "%%%s%s%s%s%s%c", addLeft ? "-" : "", conversion.m_Flags, width, precision, lengthText,
        conversion.m_Type);
}

// The C library's printing of one conversion with its value. A piece
// longer than the buffer (a huge width) goes to the stream on its own.
template <typename Value>
void AppendFormatted(LinePieces& pieces, const Conversion& conversion, Value value)
{
    if (pieces.m_Buffer == nullptr) {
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
    KeepError(pieces, fprintf(pieces.m_Stream, spelled, value) == printed);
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
        printed += LineFormatter::IsControl(text[length]) ? LineFormatter::EscapeControl(text[length], escape) : 1;
    }
    const size_t width = static_cast<size_t>(conversion.m_Width);
    const size_t padding = width > printed ? width - printed : 0;
    if (!conversion.m_LeftAligned) {
        AppendPadding(pieces, padding);
    }
    for (size_t index = 0; index < length; ++index) {
        if (LineFormatter::IsControl(text[index])) {
            AppendText(pieces, escape, LineFormatter::EscapeControl(text[index], escape));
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
    for (const char* percent = strchr(text, '%'); percent != nullptr; percent = strchr(text, '%')) {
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
    LinePieces nowhere = { nullptr, 0, nullptr, 0 };
    return WalkMessage(nowhere, format, arguments);
}

// The plug-in's own formatter takes the messages it writes; the C library
// prints any other, unless a string argument needs escapes.
int FormatMessage(char* out, int capacity, const char* format, va_list arguments)
{
    const int length = LineFormatter::Format(out, static_cast<size_t>(capacity), format, arguments);
    if (length >= 0) {
        return length;
    }
    if (ArgumentsHoldControl(format, arguments)) {
        return -1;
    }
    return vsnprintf(out, static_cast<size_t>(capacity), format, arguments);
}

// Formats the whole line into one buffer so that it costs one write on the
// unbuffered stream, after `time` (the line's time, often empty). Returns
// the length, or -1 when it does not fit or must be written in pieces with
// its arguments escaped.
int FormatLine(char* line, const char* time, const char* level, const char* signature, const char* format,
    va_list arguments)
{
    const size_t timeLength = strlen(time);
    memcpy(line, time, timeLength);
    line += timeLength;
    int length = 0;
    if (signature != nullptr) {
        // Copied rather than printed: snprintf costs a tenth of the write.
        const size_t levelLength = strlen(level);
        const size_t signatureLength = strlen(signature);
        if (timeLength + levelLength + 1 + signatureLength >= static_cast<size_t>(LINE_CAPACITY)) {
            return -1;
        }
        memcpy(line, level, levelLength);
        line[levelLength] = ' ';
        memcpy(line + levelLength + 1, signature, signatureLength);
        length = static_cast<int>(levelLength + 1 + signatureLength);
    }
    const int capacity = LINE_CAPACITY - static_cast<int>(timeLength);
    const int message = FormatMessage(line + length, capacity - length, format, arguments);
    if (message < 0 || length + message + 1 >= capacity) {
        return -1;
    }
    length += message;
    if (signature != nullptr) {
        line[length++] = '\n';
    }
    return static_cast<int>(timeLength) + length;
}

// Called with the stream locked. Returns 0, or the errno of a failed write.
int WriteInPieces(FILE* stream, const char* time, const char* level, const char* signature, const char* format,
    va_list arguments)
{
    char buffer[LINE_CAPACITY];
    LinePieces pieces = { buffer, 0, stream, 0 };
    AppendText(pieces, time, strlen(time));
    if (signature != nullptr) {
        AppendText(pieces, level, strlen(level));
        AppendText(pieces, " ", 1);
        AppendText(pieces, signature, strlen(signature));
    }
    WalkMessage(pieces, format, arguments);
    if (signature != nullptr) {
        AppendText(pieces, "\n", 1);
    }
    FlushPieces(pieces);
    return pieces.m_Error;
}

// The whole line to `stream`, under its lock. Returns 0, or the errno of a
// failed write.
int WriteLocked(FILE* stream, const char* line, int length, const char* time, const char* level, const char* signature,
    const char* format, va_list arguments)
{
    int error = 0;
    flockfile(stream);
    if (length >= 0) {
        if (!WriteToStream(stream, line, static_cast<size_t>(length))) {
            error = errno != 0 ? errno : EIO;
        }
    } else {
        va_list pieces;
        va_copy(pieces, arguments);
        error = WriteInPieces(stream, time, level, signature, format, pieces);
        va_end(pieces);
    }
    funlockfile(stream);
    return error;
}

// A line that the log file refused goes to standard error, where the
// lines go from then on.
void WriteLine(const char* level, const char* signature, const char* format, va_list arguments)
{
    char time[64];
    time[LogSettings::Time(time, sizeof(time))] = '\0';
    char line[LINE_CAPACITY];
    va_list formatted;
    va_copy(formatted, arguments);
    const int length = FormatLine(line, time, level, signature, format, formatted);
    va_end(formatted);

    FILE* stream = LogSettings::Stream();
    const int error = WriteLocked(stream, line, length, time, level, signature, format, arguments);
    if (error != 0 && stream != stderr) {
        LogSettings::FileFailed(stream, error);
        WriteLocked(stderr, line, length, time, level, signature, format, arguments);
    }
}

} // namespace

// A line below the settings' level returns before its arguments are
// touched, so that it costs no formatting (with GCC the entry functions
// in the header have checked it already; a second look costs one load).
#define LOG_FORWARD(setting, level, signature, format) \
    if (!LogSettings::Writes(LogSettings::setting)) {  \
        return;                                        \
    }                                                  \
    va_list arguments;                                 \
    va_start(arguments, format);                       \
    WriteLine(level, signature, format, arguments);    \
    va_end(arguments)

void Log::LOG_WRITER(Error)(const char* signature, const char* format, ...)
{
    LOG_FORWARD(LEVEL_ERROR, "[ERROR]", signature, format);
}

void Log::LOG_WRITER(Info)(const char* signature, const char* format, ...)
{
    LOG_FORWARD(LEVEL_INFO, "[INFO]", signature, format);
}

void Log::LOG_WRITER(Debug)(const char* signature, const char* format, ...)
{
    LOG_FORWARD(LEVEL_DEBUG, "[DEBUG]", signature, format);
}

void Log::LOG_WRITER(Verbose)(const char* signature, const char* format, ...)
{
    LOG_FORWARD(LEVEL_VERBOSE, "[VERBOSE]", signature, format);
}

void Log::LOG_WRITER(Bare)(const char* format, ...)
{
    LOG_FORWARD(LEVEL_DEBUG, nullptr, nullptr, format);
}
