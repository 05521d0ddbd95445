// Diagnostic lines on standard error, or where and as far as LogSettings
// says.
//
// A line is the level tag and the function's signature text separated by
// one blank, then a message that begins with ": ", then a newline. Callers
// pass the signature text as a literal, spelled as integrators grep for it.
// Bare lines carry no level and no signature. Every line reaches the stream
// whole, also when several threads write at once.
#ifndef SUPPORT_LOG_H
#define SUPPORT_LOG_H

#if defined(__GNUC__)
#define LOG_PRINTF_FORMAT(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define LOG_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

class Log {
public:
    static void Error(const char* signature, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
    static void Info(const char* signature, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
    static void Debug(const char* signature, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
    static void Verbose(const char* signature, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
    static void Bare(const char* format, ...) LOG_PRINTF_FORMAT(1, 2);

    // What %s prints for a string the caller was given as null.
    static const char* Printable(const char* text);
};

#endif
