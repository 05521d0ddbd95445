// SPDX-License-Identifier: MIT
#include "Bound.h"

#include <cstdio>

namespace {

// Scales bounds by one shared factor, read at each call, so SetTimeout(20) also doubles bounds
// that were built before it.
double g_scale = 1.0;

} // namespace

double Bound::Seconds() const
{
    return m_Seconds * g_scale;
}

std::string Bound::Text() const
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f s", Seconds());
    return text;
}

void Bound::SetTimeout(double seconds)
{
    g_scale = seconds / DEFAULT_TIMEOUT;
}

double Bound::Scale()
{
    return g_scale;
}
