#include "support/Log.h"

#include <stdarg.h>
#include <stdio.h>

namespace {

// Most lines fit; a longer one is written in pieces under the same lock.
const int LINE_CAPACITY = 1024;

// Formats the whole line into one buffer so that it costs one write on the
// unbuffered stream. Returns the length, or -1 when it does not fit.
int FormatLine(char* line, const char* level, const char* signature, const char* format,
    va_list arguments)
{
    int length = 0;
    if (signature != NULL) {
        length = snprintf(line, LINE_CAPACITY, "%s %s", level, signature);
        if (length < 0 || length >= LINE_CAPACITY) {
            return -1;
        }
    }
    const int message = vsnprintf(line + length, LINE_CAPACITY - length, format, arguments);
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

    flockfile(stderr);
    if (length >= 0) {
        fwrite(line, 1, static_cast<size_t>(length), stderr);
    } else {
        if (signature != NULL) {
            fprintf(stderr, "%s %s", level, signature);
        }
        vfprintf(stderr, format, arguments);
        if (signature != NULL) {
            fputc('\n', stderr);
        }
    }
    funlockfile(stderr);
}

} // namespace

#define LOG_FORWARD(level, signature, format)       \
    va_list arguments;                              \
    va_start(arguments, format);                    \
    WriteLine(level, signature, format, arguments); \
    va_end(arguments)

void Log::Error(const char* signature, const char* format, ...)
{
    LOG_FORWARD("[ERROR]", signature, format);
}

void Log::Info(const char* signature, const char* format, ...)
{
    LOG_FORWARD("[INFO]", signature, format);
}

void Log::Debug(const char* signature, const char* format, ...)
{
    LOG_FORWARD("[DEBUG]", signature, format);
}

void Log::Verbose(const char* signature, const char* format, ...)
{
    LOG_FORWARD("[VERBOSE]", signature, format);
}

void Log::Bare(const char* format, ...)
{
    LOG_FORWARD(NULL, NULL, format);
}

const char* Log::Printable(const char* text)
{
    return text != NULL ? text : "(null)";
}
