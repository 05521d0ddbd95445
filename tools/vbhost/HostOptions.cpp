// SPDX-License-Identifier: MIT
#include "HostOptions.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Turns the command line into a HostOptions and checks that its parts fit together. Parse walks
// the arguments once: words with a dash go through ParseOption to ParseFlag and then ParseValued,
// the first other word is the command and the second its target, so options may stand before,
// between or after them. CheckCombination runs last, when the command is known. Several helpers
// report failure only through the error text, so `error` must be empty when Parse is called.
bool ParseWithin(const std::string& text, double minimum, double maximum, double& value)
{
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    // The test for empty text is needed because strtod then leaves `end` at the terminator, as
    // after a full parse. Trailing characters ("5s") fail on *end. isfinite catches NaN, which
    // would pass both range comparisons, and the infinity that an overflow such as 1e999 gives. On
    // failure `value` keeps what it had.
    if (text.empty() || *end != '\0' || !std::isfinite(parsed) || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

bool ParseRect(const std::string& text, std::array<int, 4>& rect)
{
    const char* at = text.c_str();
    for (size_t index = 0; index < rect.size(); ++index) {
        char* end = nullptr;
        // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would
        // reject a good number.
        errno = 0;
        long value = std::strtol(at, &end, 10);
        // A comma must follow the first three numbers and the end of the text the fourth:
        // "10,20,640,360" passes, while "10,20,640" and "1,2,3,4,5" do not.
        bool separated = index + 1 < rect.size() ? *end == ',' : *end == '\0';
        // `end == at` catches a field without digits, as in "1,,3,4". The int limits matter where
        // long is wider than int, since strtol accepts such values without ERANGE.
        if (end == at || !separated || errno == ERANGE || value < INT_MIN || value > INT_MAX)
            return false;
        rect[index] = static_cast<int>(value);
        at = end + 1;
    }
    return true;
}

// Options that take a value: --name VALUE or --name=VALUE. `missing` is
// set when the name matches but no value follows.
bool TakeValue(int argc, char** argv, int& index, const char* name, std::string& value, bool& missing)
{
    size_t length = std::strlen(name);
    const char* argument = argv[index];
    // This compares only the prefix; the character after it then decides between --name=VALUE,
    // --name VALUE and a different, longer name.
    if (std::strncmp(argument, name, length) != 0)
        return false;
    if (argument[length] == '=') {
        // The value may be empty here ("--log="); the callers judge that.
        value = argument + length + 1;
        return true;
    }
    // A longer word that merely starts with the name is another option: "-output" does not count
    // as "-o".
    if (argument[length] != '\0')
        return false;
    if (index + 1 >= argc) {
        missing = true;
        return false;
    }
    // Moving the caller's index makes the loop in Parse skip the value. The next word is taken
    // whatever it looks like, so "--log -" works although the value starts with a dash.
    value = argv[++index];
    return true;
}

bool SetCommand(const std::string& word, HostOptions& options)
{
    static const struct {
        const char* word;
        HostOptions::Command command;
    } COMMANDS[] = { { "play", HostOptions::Command::Play }, { "run", HostOptions::Command::Run },
        { "replay", HostOptions::Command::Replay }, { "timeline", HostOptions::Command::Timeline },
        { "help", HostOptions::Command::Help }, { "version", HostOptions::Command::Version } };
    for (const auto& entry : COMMANDS) {
        if (word == entry.word) {
            options.command = entry.command;
            return true;
        }
    }
    // An unknown word leaves the options unchanged; the match is exact and minds case.
    return false;
}

bool ParseFlag(const char* argument, HostOptions& options)
{
    if (std::strcmp(argument, "--quiet") == 0)
        options.quiet = true;
    else if (std::strcmp(argument, "--keep-going") == 0)
        options.keepGoing = true;
    else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
        options.command = HostOptions::Command::Help;
    else if (std::strcmp(argument, "--version") == 0)
        options.command = HostOptions::Command::Version;
    else
        return false;
    return true;
}

std::string NotFile(const char* option)
{
    return std::string(option) + " wants a file name";
}

// The result says whether the option was recognised, not whether its value was good. A bad or
// absent value also returns true, with `error` set, so that ParseOption does not replace the
// message with "unknown option".
bool ParseValued(int argc, char** argv, int& index, HostOptions& options, std::string& error)
{
    const struct {
        const char* name;
        std::string* target;
    } FILES[] = { { "--player-lib", &options.playerLibrary }, { "--plugin", &options.plugin },
        { "--log", &options.logFile }, { "--timeline", &options.timelineFile }, { "--trace", &options.traceFile },
        { "--junit", &options.junitFile }, { "--script", &options.scriptFile }, { "--from-log", &options.fromLog },
        { "-o", &options.outputFile } };
    std::string value;
    bool missing = false;
    for (const auto& file : FILES) {
        if (TakeValue(argc, argv, index, file.name, value, missing)) {
            if (value.empty())
                error = NotFile(file.name);
            *file.target = value;
            return true;
        }
        // Tested inside the loop, while file.name is still the option that matched; after the loop
        // the message could not name it.
        if (missing) {
            error = NotFile(file.name);
            return true;
        }
    }
    // An absent value enters the same branch as a present one. `value` is then still empty, which
    // ParseWithin and ParseRect reject, so one message serves both cases. It also keeps `missing`
    // from reaching the next option's test.
    if (TakeValue(argc, argv, index, "--timeout", value, missing) || missing) {
        // ParseWithin includes its minimum, so "0" gets through it and needs the second comparison
        // to be refused.
        if (!ParseWithin(value, 0.0, HostOptions::MAX_TIMEOUT_SECONDS, options.timeoutSeconds)
            || options.timeoutSeconds <= 0.0)
            error = "--timeout wants a number of seconds above 0 and up to 604800 (a week), not '" + value + "'";
    } else if (TakeValue(argc, argv, index, "--speedup", value, missing) || missing) {
        if (!ParseWithin(value, 0.01, 100000.0, options.speedup))
            error = "--speedup wants a factor from 0.01 to 100000, not '" + value + "'";
    } else if (TakeValue(argc, argv, index, "--rect", value, missing) || missing) {
        options.hasRect = ParseRect(value, options.rect);
        if (!options.hasRect)
            error = "--rect wants X,Y,W,H: four whole numbers within int, not '" + value + "'";
    } else {
        return false;
    }
    return true;
}

bool ParseOption(int argc, char** argv, int& index, HostOptions& options, std::string& error)
{
    // The order is free, as the two sets of names do not overlap. A recognised option succeeds
    // only if it left no error.
    if (ParseFlag(argv[index], options) || ParseValued(argc, argv, index, options, error))
        return error.empty();
    // TakeValue moves the index only on success, so argv[index] is still the option itself here.
    error = std::string("unknown option ") + argv[index];
    return false;
}

// replay and timeline read a log; the options of a scripted run are not theirs.
bool CheckLogCommand(const HostOptions& options, std::string& error)
{
    // Only replay and timeline come here, so `!replay` below means timeline.
    const bool replay = options.command == HostOptions::Command::Replay;
    // The chain stops at the first rule broken, which gives one message per run. What the command
    // needs is tested before what it excludes: "timeline --junit F" is told about --from-log and
    // -o, not about --junit.
    if (replay && options.target.empty())
        error = "replay wants a log file";
    else if (!replay && (!options.target.empty() || options.fromLog.empty() || options.outputFile.empty()))
        error = "timeline wants --from-log LOG -o PAGE.html";
    else if (!replay && !options.scriptFile.empty())
        error = "--script is for replay";
    else if (replay && (!options.fromLog.empty() || !options.outputFile.empty()))
        error = "--from-log and -o are for timeline; replay takes the log as its argument";
    else if (!options.timelineFile.empty() || !options.traceFile.empty() || !options.junitFile.empty())
        error = "--timeline, --trace and --junit are for play and run";
    else if (!options.logFile.empty() && options.quiet)
        error = "--log and --quiet exclude each other";
    else if (options.hasRect)
        error = "--rect is for play";
    return error.empty();
}

bool CheckCombination(const HostOptions& options, std::string& error)
{
    // Parse has already dealt with None, Help and Version, so below this line the command is Play
    // or Run; the two-way choices of message rely on that.
    if (options.command == HostOptions::Command::Replay || options.command == HostOptions::Command::Timeline)
        return CheckLogCommand(options, error);
    if (!options.scriptFile.empty() || !options.fromLog.empty() || !options.outputFile.empty())
        error = "--script is for replay, --from-log and -o for timeline";
    else if (options.target.empty())
        error = options.command == HostOptions::Command::Play ? "play wants a URL" : "run wants a script file or -";
    else if (!options.logFile.empty() && options.quiet)
        error = "--log and --quiet exclude each other";
    else if (options.hasRect && options.command != HostOptions::Command::Play)
        error = "--rect is for play; a script sets rectangles with 'rect'";
    else if (options.command == HostOptions::Command::Play
        && options.target.find_first_of(" \t\r\n") != std::string::npos)
        error = "play: the URL must not contain blanks or line breaks";
    return error.empty();
}

} // namespace

bool HostOptions::Parse(int argc, char** argv, HostOptions& options, std::string& error)
{
    int positional = 0;
    // Starts at 1 to step over the program's name. ParseOption may move `index` further when an
    // option takes the next word as its value.
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        // A lone "-" counts as a plain word, which lets "run -" name standard input. An empty
        // argument is a plain word too, and its second character is not read.
        bool isOption = argument[0] == '-' && argument[1] != '\0';
        if (isOption) {
            // Options are stored as they are read, so after a failure `options` may be partly
            // filled.
            if (!ParseOption(argc, argv, index, options, error))
                return false;
        } else if (positional == 0) {
            if (!SetCommand(argument, options)) {
                error = std::string("unknown command '") + argument
                    + "' (play, run, replay, timeline, help or version)";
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
    // Comes before the other checks, so help and version need no target: "play --help" ends as
    // Help without a URL. An unknown option before or after still fails in the loop.
    if (options.command == Command::Help || options.command == Command::Version)
        return true;
    if (options.command == Command::None) {
        error = "no command given (play URL, run SCRIPT, replay LOG or timeline --from-log LOG -o PAGE)";
        return false;
    }
    return CheckCombination(options, error);
}

const char* HostOptions::Usage()
{
    // The adjacent literals form one static string, which the caller must not free. The limits for
    // --timeout and --speedup are repeated here and in the messages of ParseValued, so a change to
    // one has to be made in all.
    return "usage: vbhost [options] play URL      play one element's media to its end\n"
           "       vbhost [options] run SCRIPT    run a scenario script (- reads standard input)\n"
           "       vbhost [options] replay LOG    replay a diagnostic log of the plug-in and say where\n"
           "                                      the browser's events differ from it (exit 1)\n"
           "       vbhost timeline --from-log LOG -o PAGE.html   the timeline page of a log\n"
           "       vbhost help | --help | -h      this text\n"
           "       vbhost version | --version     the version\n"
           "options:\n"
           "  --player-lib PATH  player library to load (default: the built simulator; replay: the built\n"
           "                     replay library)\n"
           "  --plugin PATH      plug-in to load (default: the built libvideobackend.so)\n"
           "  --timeout SECONDS  give up this long after the start, above 0 and up to a week (exit 3)\n"
           "  --speedup FACTOR   simulated seconds per real second, 0.01 to 100000 (simulator only)\n"
           "  --rect X,Y,W,H     play: the element's display rectangle\n"
           "  --log FILE         the plug-in's diagnostic lines go to FILE (- : standard error)\n"
           "  --quiet            drop the plug-in's diagnostic lines (sanitizer reports still show)\n"
           "  --timeline FILE    write the run as a timeline page (HTML, opens in any browser)\n"
           "  --trace FILE       write the run as JSON records: commands, reports, events, expectations\n"
           "  --junit FILE       write a JUnit XML report, one test case per expectation\n"
           "  --keep-going       report every failed expectation instead of stopping at the first\n"
           "  --script OUT.vbs   replay: write the log as a simulator scenario instead of replaying\n"
           "Without --log or --quiet the plug-in's lines go to a log file when standard output\n"
           "and standard error are a terminal (vbhost says which), else to standard error.\n"
           "environment:\n"
           "  TMPDIR             folder of that log file (default /tmp)\n"
           "  VORNSIM_SPEEDUP    the simulator's pace (--speedup sets it)\n"
           "  VORNSIM_TRACE      info: the simulator traces every call and report; debug: also the frequent reads\n"
           "  VORNSIM_SCREEN_SIZE, VORNSIM_VIDEO_MODE  the simulated box's screen\n"
           "exit status: 0 success, 1 failed expectation or playback (replay: a difference), 2 bad input\n"
           "(replay: a log it cannot read), 3 time-out\n"
           "docs: docs/vbhost.md (options, scenario language, trace format), docs/simulator.md (sim:// URLs)\n";
}
