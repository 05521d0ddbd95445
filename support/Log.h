// SPDX-License-Identifier: MIT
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

#include "support/LogSettings.h"

#if defined(__GNUC__)
#define LOG_PRINTF_FORMAT(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define LOG_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

// A line below the level must cost no more than an empty call. A variadic
// function saves every argument register in its prologue (eight vector
// registers when a double is passed), before its first statement, so
// with GCC the level is checked at the call, in an inline entry function
// that hands its arguments on to the writer with __builtin_va_arg_pack;
// the writer is the entry function's name with "Line" added. Other
// compilers have no such forwarding: the entry functions are the writers,
// which check the level first.
#if defined(__GNUC__) && !defined(__clang__)
#define LOG_CHECKED_AT_THE_CALL 1
#define LOG_WRITER(name) name##Line
#define LOG_ENTRY(name, level)                                                                            \
    __attribute__((always_inline)) LOG_PRINTF_FORMAT(2, 3) static inline void name(const char* signature, \
        const char* format, ...)                                                                          \
    {                                                                                                     \
        if (LogSettings::Writes(LogSettings::level)) {                                                    \
            name##Line(signature, format, __builtin_va_arg_pack());                                       \
        }                                                                                                 \
    }
#else
#define LOG_WRITER(name) name
#endif

class Log {
public:
#ifdef LOG_CHECKED_AT_THE_CALL
    LOG_ENTRY(Error, LEVEL_ERROR)
    LOG_ENTRY(Info, LEVEL_INFO)
    LOG_ENTRY(Debug, LEVEL_DEBUG)
    LOG_ENTRY(Verbose, LEVEL_VERBOSE)
    __attribute__((always_inline)) LOG_PRINTF_FORMAT(1, 2) static inline void Bare(const char* format, ...)
    {
        if (LogSettings::Writes(LogSettings::LEVEL_DEBUG)) {
            BareLine(format, __builtin_va_arg_pack());
        }
    }
#endif

    static void LOG_WRITER(Error)(const char* signature, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
    static void LOG_WRITER(Info)(const char* signature, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
    static void LOG_WRITER(Debug)(const char* signature, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
    static void LOG_WRITER(Verbose)(const char* signature, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
    static void LOG_WRITER(Bare)(const char* format, ...) LOG_PRINTF_FORMAT(1, 2);

    // What %s prints for a string the caller was given as null. Inline:
    // every %s argument of a line passes through it.
    static const char* Printable(const char* text)
    {
        return text != nullptr ? text : "(null)";
    }
};

#endif
