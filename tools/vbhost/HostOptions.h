// SPDX-License-Identifier: MIT
// vbhost's command line: the command, its argument and the options.
#ifndef TOOLS_VBHOST_HOSTOPTIONS_H
#define TOOLS_VBHOST_HOSTOPTIONS_H

#include <array>
#include <string>

struct HostOptions {
    enum class Command { None, Play, Run, Replay, Timeline, Help, Version };

    static constexpr double MAX_TIMEOUT_SECONDS = 604800.0; // a week

    Command command = Command::None;
    std::string target; // the URL of play, the script of run ("-": standard input), the log of replay
    std::string playerLibrary;
    std::string plugin;
    std::string logFile; // "-": the plug-in's lines stay on standard error
    bool quiet = false;
    double timeoutSeconds = 0.0; // 0: no limit
    double speedup = 0.0;        // 0: the simulator's own default
    bool hasRect = false;        // play: --rect given
    std::array<int, 4> rect {};  // play: X, Y, W, H
    std::string timelineFile;
    std::string traceFile;
    std::string junitFile;
    bool keepGoing = false;
    std::string scriptFile; // replay --script: the scenario to write instead of replaying
    std::string fromLog;    // timeline --from-log
    std::string outputFile; // timeline -o

    // Fills `options` or says in `error` what is wrong, in one line that
    // names the option or argument.
    static bool Parse(int argc, char** argv, HostOptions& options, std::string& error);
    static const char* Usage();
};

#endif
