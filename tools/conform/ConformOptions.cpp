// SPDX-License-Identifier: MIT
#include "ConformOptions.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns the command line into the option fields and stops at the first mistake with a text in
// `error`. Parse goes through the arguments once; for an option with a value, TakeValue moves the
// shared index onto the next argument, so the loop's own step then passes over both. Repeated
// --url and --only add up, while for the other options with a value the last one wins. Fields set
// before a mistake keep their new values.
bool TakeValue(int argc, char** argv, int& index, std::string& value, std::string& error)
{
    if (index + 1 >= argc) {
        error = std::string(argv[index]) + " wants a value";
        return false;
    }
    value = argv[++index];
    return true;
}

} // namespace

const char* ConformOptions::Usage()
{
    return "usage: vornconform --player-lib PATH [--url URL]... [--only CHECK]... [--list] [--timeout S] "
           "[--junit FILE]";
}

bool ConformOptions::Parse(int argc, char** argv, std::string& error)
{
    for (int index = 1; index < argc; ++index) {
        const char* option = argv[index];
        std::string value;
        if (std::strcmp(option, "--list") == 0) {
            list = true;
        } else if (std::strcmp(option, "--player-lib") == 0) {
            if (!TakeValue(argc, argv, index, playerLib, error))
                return false;
        } else if (std::strcmp(option, "--url") == 0) {
            if (!TakeValue(argc, argv, index, value, error))
                return false;
            urls.push_back(value);
        } else if (std::strcmp(option, "--only") == 0) {
            if (!TakeValue(argc, argv, index, value, error))
                return false;
            only.push_back(value);
        } else if (std::strcmp(option, "--junit") == 0) {
            if (!TakeValue(argc, argv, index, junit, error))
                return false;
        } else if (std::strcmp(option, "--timeout") == 0) {
            if (!TakeValue(argc, argv, index, value, error))
                return false;
            char* end = nullptr;
            timeout = std::strtod(value.c_str(), &end);
            // "5s" is refused because strtod stops at the "s". An empty value needs its own test,
            // since `end` is then already at the terminator. The negated comparison refuses NaN as
            // well as zero and below.
            if (value.empty() || *end != '\0' || !(timeout > 0.0)) {
                error = "--timeout wants seconds above 0, not '" + value + "'";
                return false;
            }
        } else {
            error = std::string("unknown option '") + option + "'";
            return false;
        }
    }
    // Tested after the loop, so --list may come anywhere on the line.
    if (playerLib.empty() && !list) {
        error = "--player-lib is needed";
        return false;
    }
    return true;
}
