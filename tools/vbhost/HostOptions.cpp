#include "HostOptions.h"

#include <cstdlib>
#include <cstring>

namespace {

bool ParsePositive(const char* text, double& value)
{
    char* end = nullptr;
    double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || parsed <= 0.0)
        return false;
    value = parsed;
    return true;
}

// Options that take a value: --name VALUE or --name=VALUE.
bool TakeValue(int argc, char** argv, int& index, const char* name, std::string& value)
{
    size_t length = std::strlen(name);
    const char* argument = argv[index];
    if (std::strncmp(argument, name, length) != 0)
        return false;
    if (argument[length] == '=') {
        value = argument + length + 1;
        return true;
    }
    if (argument[length] != '\0' || index + 1 >= argc)
        return false;
    value = argv[++index];
    return true;
}

bool SetCommand(const std::string& word, HostOptions& options)
{
    if (word == "play")
        options.command = HostOptions::Command::Play;
    else if (word == "run")
        options.command = HostOptions::Command::Run;
    else if (word == "help")
        options.command = HostOptions::Command::Help;
    else
        return false;
    return true;
}

bool ParseOption(int argc, char** argv, int& index, HostOptions& options, std::string& error)
{
    std::string value;
    const char* argument = argv[index];
    if (std::strcmp(argument, "--quiet") == 0) {
        options.quiet = true;
    } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
        options.command = HostOptions::Command::Help;
    } else if (TakeValue(argc, argv, index, "--player-lib", value)) {
        options.playerLibrary = value;
    } else if (TakeValue(argc, argv, index, "--plugin", value)) {
        options.plugin = value;
    } else if (TakeValue(argc, argv, index, "--log", value)) {
        options.logFile = value;
    } else if (TakeValue(argc, argv, index, "--rect", value)) {
        options.rect = value;
    } else if (TakeValue(argc, argv, index, "--timeout", value)) {
        if (!ParsePositive(value.c_str(), options.timeoutSeconds))
            error = "--timeout wants a number of seconds above 0, not '" + value + "'";
    } else if (TakeValue(argc, argv, index, "--speedup", value)) {
        if (!ParsePositive(value.c_str(), options.speedup))
            error = "--speedup wants a factor above 0, not '" + value + "'";
    } else {
        error = std::string("unknown option or missing value: ") + argument;
    }
    return error.empty();
}

} // namespace

bool HostOptions::Parse(int argc, char** argv, HostOptions& options, std::string& error)
{
    int positional = 0;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        bool isOption = argument[0] == '-' && argument[1] != '\0';
        if (isOption) {
            if (!ParseOption(argc, argv, index, options, error))
                return false;
        } else if (positional == 0) {
            if (!SetCommand(argument, options)) {
                error = std::string("unknown command '") + argument + "' (play, run or help)";
                return false;
            }
            ++positional;
        } else if (positional == 1) {
            options.target = argument;
            ++positional;
        } else {
            error = std::string("unexpected argument '") + argument + "'";
            return false;
        }
    }
    if (options.command == Command::Help)
        return true;
    if (options.command == Command::None) {
        error = "no command given (play URL or run SCRIPT)";
        return false;
    }
    if (options.target.empty()) {
        error = options.command == Command::Play ? "play wants a URL" : "run wants a script file or -";
        return false;
    }
    if (!options.logFile.empty() && options.quiet) {
        error = "--log and --quiet exclude each other";
        return false;
    }
    return true;
}

const char* HostOptions::Usage()
{
    return "usage: vbhost [options] play URL\n"
           "       vbhost [options] run SCRIPT|-\n"
           "options:\n"
           "  --player-lib PATH  player library to load (default: the built simulator)\n"
           "  --plugin PATH      plug-in to load (default: the built libvideobackend.so)\n"
           "  --timeout SECONDS  give up after this long (exit 3)\n"
           "  --speedup FACTOR   simulated seconds per real second (simulator only)\n"
           "  --rect X,Y,W,H     play: the element's display rectangle\n"
           "  --log FILE         write the plug-in's diagnostic lines to FILE\n"
           "  --quiet            hide the plug-in's diagnostic lines\n"
           "exit status: 0 success, 1 failed expectation or playback, 2 bad input, 3 time-out\n";
}
