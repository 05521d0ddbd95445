// vbhost: a browser's part for the plug-in, on a simulated or real player.
//
// Exit status: 0 success, 1 a failed expectation or playback, 2 bad input
// (command line, script, libraries), 3 time-out.
#include "Browser.h"
#include "Display.h"
#include "EventLog.h"
#include "HostLibraries.h"
#include "HostOptions.h"
#include "Script.h"
#include "ScriptRunner.h"
#include "Watchdog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

#ifndef VBHOST_DEFAULT_PLAYER_LIB
#define VBHOST_DEFAULT_PLAYER_LIB "libvornsim.so"
#endif
#ifndef VBHOST_DEFAULT_PLUGIN
#define VBHOST_DEFAULT_PLUGIN "libvideobackend.so"
#endif

namespace {

const int STATUS_FAILED = 1;
const int STATUS_BAD_INPUT = 2;

// The host's own messages keep the standard error that vbhost was given,
// wherever the plug-in's diagnostic lines go.
std::FILE* g_errors = stderr;

int Complain(int status, const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(g_errors, "vbhost: %s\n", message.c_str());
    return status;
}

bool ReadScript(const std::string& path, std::string& text, std::string& error)
{
    std::ostringstream content;
    if (path == "-") {
        content << std::cin.rdbuf();
        text = content.str();
        return true;
    }
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the script " + path + ": " + std::strerror(errno);
        return false;
    }
    content << file.rdbuf();
    text = content.str();
    return true;
}

// play URL is the script that a one-element page would make.
bool PlayScript(const HostOptions& options, std::string& text, std::string& error)
{
    if (options.target.find_first_of(" \t\n") != std::string::npos) {
        error = "the URL must not contain blanks";
        return false;
    }
    std::string rect = options.rect;
    for (char& character : rect)
        character = character == ',' ? ' ' : character;
    text = "new video url=" + options.target + "\npoll video 250\n" + (rect.empty() ? "" : "rect video " + rect + "\n") +
           "play video -> 0\nexpect-end video within forever\n";
    return true;
}

bool LoadScript(const HostOptions& options, std::vector<ScriptCommand>& commands, std::string& source,
                std::string& error)
{
    std::string text;
    bool play = options.command == HostOptions::Command::Play;
    source = play ? "play" : options.target == "-" ? "<stdin>" : options.target;
    bool read = play ? PlayScript(options, text, error) : ReadScript(options.target, text, error);
    return read && Script::Parse(text, source, commands, error);
}

// Before the libraries load, so that everything they write goes along.
bool RedirectDiagnostics(const HostOptions& options, std::string& error)
{
    if (options.logFile.empty() && !options.quiet)
        return true;
    int saved = dup(STDERR_FILENO);
    std::FILE* errors = saved >= 0 ? fdopen(saved, "w") : nullptr;
    const char* target = options.quiet ? "/dev/null" : options.logFile.c_str();
    int file = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (errors == nullptr || file < 0) {
        error = std::string("cannot open ") + target + ": " + std::strerror(errno);
        return false;
    }
    std::fflush(stderr);
    dup2(file, STDERR_FILENO);
    close(file);
    setvbuf(errors, nullptr, _IOLBF, 0);
    g_errors = errors;
    return true;
}

std::string Describe(const ScriptRunner& runner, const std::string& source)
{
    const ScriptCommand* command = runner.Current();
    if (command == nullptr)
        return "";
    return " at " + source + ":" + std::to_string(command->line) + ": " + command->text;
}

int RunScript(const HostOptions& options, const HostLibraries& libraries,
              const std::vector<ScriptCommand>& commands, const std::string& source)
{
    EventLog events;
    Display display(stdout, isatty(STDOUT_FILENO) != 0);
    Browser browser(libraries, events);
    if (browser.Initialize() != 0)
        return Complain(STATUS_FAILED, "VideoInitialize failed (see the plug-in's diagnostic lines)");
    if (const char* missing = browser.MissingTableFunction())
        return Complain(STATUS_BAD_INPUT, std::string("the plug-in left the table function ") + missing + " empty");
    ScriptRunner runner(browser, events, libraries, display, source);
    int status = 0;
    {
        Watchdog watchdog(options.timeoutSeconds, [&] { return Describe(runner, source); }, g_errors);
        status = runner.Run(commands);
        browser.Shutdown();
    }
    display.Finish();
    return status == 0 ? 0 : Complain(status, runner.Error());
}

} // namespace

int main(int argc, char** argv)
{
    HostOptions options;
    std::string error;
    if (!HostOptions::Parse(argc, argv, options, error))
        return Complain(STATUS_BAD_INPUT, error + " (vbhost --help for usage)");
    if (options.command == HostOptions::Command::Help) {
        std::fputs(HostOptions::Usage(), stdout);
        return 0;
    }
    std::vector<ScriptCommand> commands;
    std::string source;
    if (!LoadScript(options, commands, source, error) || !RedirectDiagnostics(options, error))
        return Complain(STATUS_BAD_INPUT, error);
    if (options.speedup > 0.0)
        setenv("VORNSIM_SPEEDUP", std::to_string(options.speedup).c_str(), 1);
    std::string playerPath = options.playerLibrary.empty() ? VBHOST_DEFAULT_PLAYER_LIB : options.playerLibrary;
    std::string pluginPath = options.plugin.empty() ? VBHOST_DEFAULT_PLUGIN : options.plugin;
    HostLibraries libraries;
    if (!libraries.Load(playerPath, pluginPath, error))
        return Complain(STATUS_BAD_INPUT, error);
    if (options.speedup > 0.0 && !libraries.IsSimulator())
        Complain(0, "--speedup ignored: the player library is not the simulator");
    std::printf("vbhost: player library %s%s, plug-in %s\n", playerPath.c_str(),
                libraries.IsSimulator() ? " (simulator)" : "", pluginPath.c_str());
    return RunScript(options, libraries, commands, source);
}
