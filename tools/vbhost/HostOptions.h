// vbhost's command line: the command, its argument and the options.
#ifndef TOOLS_VBHOST_HOSTOPTIONS_H
#define TOOLS_VBHOST_HOSTOPTIONS_H

#include <string>

struct HostOptions {
    enum class Command { None, Play, Run, Help };

    Command command = Command::None;
    std::string target;       // the URL of play, the script of run ("-": standard input)
    std::string playerLibrary;
    std::string plugin;
    std::string logFile;
    bool quiet = false;
    double timeoutSeconds = 0.0; // 0: no limit
    double speedup = 0.0;        // 0: the simulator's own default
    std::string rect;            // play: "X,Y,W,H"

    // Fills `options` or says in `error` what is wrong, in one line.
    static bool Parse(int argc, char** argv, HostOptions& options, std::string& error);
    static const char* Usage();
};

#endif
