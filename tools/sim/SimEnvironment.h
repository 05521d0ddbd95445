// SPDX-License-Identifier: MIT
// The simulator's settings from the environment, read once at start-up.
#ifndef TOOLS_SIM_SIMENVIRONMENT_H
#define TOOLS_SIM_SIMENVIRONMENT_H

class SimEnvironment {
public:
    // The variable as a number, or `fallback` when it is unset or not a
    // number within [minimum, maximum]; a rejected value is reported once.
    static double Number(const char* name, double fallback, double minimum, double maximum);
};

#endif
