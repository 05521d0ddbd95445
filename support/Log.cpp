#include "support/Log.h"

#include <stdarg.h>
#include <math.h>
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
    return vsnprintf(out, static_cast<size_t>(capacity), format, arguments);
}

// Formats the whole line into one buffer so that it costs one write on the
// unbuffered stream. Returns the length, or -1 when it does not fit.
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
        if (signature != NULL) {
            fprintf(stream, "%s %s", level, signature);
        }
        vfprintf(stream, format, arguments);
        if (signature != NULL) {
            fputc('\n', stream);
        }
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
