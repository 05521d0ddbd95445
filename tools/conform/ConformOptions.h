// SPDX-License-Identifier: MIT
// vornconform's command line:
//   vornconform --player-lib PATH [--url URL]... [--only CHECK]... [--list]
//               [--timeout S] [--junit FILE]
#ifndef TOOLS_CONFORM_CONFORMOPTIONS_H
#define TOOLS_CONFORM_CONFORMOPTIONS_H

#include <string>
#include <vector>

class ConformOptions {
public:
    // False with `error` set when the command line is wrong.
    bool Parse(int argc, char** argv, std::string& error);

    static const char* Usage();

    std::string playerLib;
    std::vector<std::string> urls;
    std::vector<std::string> only;
    bool list = false;
    // The longest plain wait in seconds; every bound scales with it.
    double timeout = 10.0;
    std::string junit;
};

#endif
