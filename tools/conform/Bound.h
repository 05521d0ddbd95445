// SPDX-License-Identifier: MIT
// A time bound of a check, written next to the check in seconds as they
// hold by default. --timeout S scales every bound by S / 10: 10 s is the
// default of the longest plain wait, and the plug-in's own 3-second limits
// scale with it, so a run with a larger S is a diagnosis, not a pass.
#ifndef TOOLS_CONFORM_BOUND_H
#define TOOLS_CONFORM_BOUND_H

#include <string>

class Bound {
public:
    static constexpr double DEFAULT_TIMEOUT = 10.0;

    explicit constexpr Bound(double seconds)
        : m_Seconds(seconds)
    {
    }

    double Seconds() const;
    // "3.0 s", the scaled value, for failure lines.
    std::string Text() const;
    // This bound plus some seconds that are not scaled (media to play through).
    double Plus(double seconds) const
    {
        return Seconds() + seconds;
    }

    static void SetTimeout(double seconds);
    static double Scale();

private:
    double m_Seconds;
};

#endif
