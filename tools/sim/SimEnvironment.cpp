// SPDX-License-Identifier: MIT
#include "SimEnvironment.h"

#include <cstdio>
#include <cstdlib>

// Reads one setting from an environment variable. The number must fill the whole text and lie
// within the bounds, so "2x" is reported on stderr and gives the fallback.
double SimEnvironment::Number(const char* name, double fallback, double minimum, double maximum)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (*end == '\0' && value >= minimum && value <= maximum)
        return value;
    std::fprintf(stderr, "[vornsim] %s='%s' ignored: expected a number from %g to %g\n", name, text, minimum, maximum);
    return fallback;
}
