// SPDX-License-Identifier: MIT
#include "TraceLevel.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

// Turns the text of a trace variable into a level. FromEnvironment reads the variable and hands it
// to Parse, which takes the first entry of WORDS that matches in any case. Several words may share
// a level.
struct Word {
    const char* name;
    int level;
};

const Word WORDS[] = {
    { "none", TraceLevel::NONE },
    { "error", TraceLevel::ERRORS },
    { "warn", TraceLevel::ERRORS },
    { "warning", TraceLevel::ERRORS },
    { "info", 1 },
    { "debug", TraceLevel::HIGHEST },
    { "verbose", TraceLevel::HIGHEST },
    { "0", 0 },
    { "1", 1 },
    { "2", 2 },
};

} // namespace

bool TraceLevel::Parse(const char* text, int& level)
{
    for (const Word& word : WORDS) {
        if (strcasecmp(text, word.name) == 0) {
            level = word.level;
            return true;
        }
    }
    return false;
}

int TraceLevel::FromEnvironment(const char* name, const char* prefix, int fallback)
{
    const char* text = std::getenv(name);
    int level = fallback;
    // The order matters: Parse compares with strcasecmp and needs a real string. On unset or empty
    // text, level still holds the fallback.
    if (text == nullptr || *text == '\0' || Parse(text, level))
        return level;
    std::fprintf(stderr, "%s %s='%s' ignored: expected none, error, info, debug, verbose or 0 to 2\n", prefix, name,
        text);
    return fallback;
}
