// SPDX-License-Identifier: MIT
// vbhost: a browser's part for the plug-in, on a simulated or real player.
//
// Exit status: 0 success, 1 a failed expectation or playback, 2 bad input
// (command line, script, libraries), 3 time-out.
#include "Browser.h"
#include "DiagnosticFilter.h"
#include "Display.h"
#include "Escape.h"
#include "EventLog.h"
#include "HostLibraries.h"
#include "HostOptions.h"
#include "JunitWriter.h"
#include "LogReader.h"
#include "LogScript.h"
#include "LogTimeline.h"
#include "OutputFile.h"
#include "PluginNotices.h"
#include "ReplayRunner.h"
#include "RunRecord.h"
#include "Script.h"
#include "ScriptRunner.h"
#include "TimelineWriter.h"
#include "TraceWriter.h"
#include "Watchdog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VBHOST_DEFAULT_PLAYER_LIB
// The build may define these names itself; the values here apply when it does not, and the command
// line's choice of library goes before either.
#define VBHOST_DEFAULT_PLAYER_LIB "libvornsim.so"
#endif
#ifndef VBHOST_DEFAULT_PLUGIN
#define VBHOST_DEFAULT_PLUGIN "libvideobackend.so"
#endif
#ifndef VBHOST_DEFAULT_REPLAY_LIB
#define VBHOST_DEFAULT_REPLAY_LIB "libvornreplay.so"
#endif
#ifndef VBHOST_VERSION
#define VBHOST_VERSION "unknown"
#endif

namespace {

const int STATUS_FAILED = 1;
const int STATUS_BAD_INPUT = 2;
// Far above any hand-written scenario; a bound so that an endless input
// (a device, a pipe from /dev/zero) is refused instead of read for ever.
const size_t MAX_SCRIPT_BYTES = 1 << 20;
// A week of a box's verbose log is far less; the bound refuses a device.
const size_t MAX_LOG_BYTES = size_t(256) << 20;
// How long vbhost waits for the plug-in's lines to pass the filter.
const double NOTICE_SYNC_SECONDS = 2.0;

// The host's own messages keep the standard error that vbhost was given,
// wherever the plug-in's diagnostic lines go.
std::FILE* g_errors = stderr;

// Flushes standard output first, so that the message comes after what was already printed when
// both streams end in the same place. It hands the status back so that a caller can write "return
// Complain(...)"; callers that go on pass 0 and ignore the result.
int Complain(int status, const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(g_errors, "vbhost: %s\n", Escape::Terminal(message).c_str());
    return status;
}

// Lines on standard output, each escaped: names in them are the script's.
void PrintLines(const std::string& text)
{
    // Splits first and escapes each piece, so the line breaks themselves never reach the escaping.
    // "a\nb" and "a\nb\n" both print two lines, and an empty text prints nothing.
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        std::printf("%s\n", Escape::Terminal(text.substr(start, end - start)).c_str());
    if (start < text.size())
        std::printf("%s\n", Escape::Terminal(text.substr(start)).c_str());
}

// What is read: a script or a log, with its bound and what its bound says.
struct InputKind {
    const char* noun;
    size_t maxBytes;
    const char* tooLong;
};
const InputKind SCRIPT = { "script", MAX_SCRIPT_BYTES, " is longer than 1 MiB; is it a script?" };
const InputKind LOG = { "log", MAX_LOG_BYTES, " is longer than 256 MiB; is it a log?" };

bool ReadBounded(std::istream& input, const std::string& name, const InputKind& kind, std::string& text,
    std::string& error)
{
    // Asks for one byte more than the bound, which tells a full input from one that is too long: a
    // script of exactly 1048576 bytes passes, and one that yields 1048577 is refused without
    // reading further. The buffer takes its full size before the read, for a log 256 MiB and one
    // byte, and then shrinks to what arrived.
    text.resize(kind.maxBytes + 1);
    input.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(input.gcount()));
    if (text.size() > kind.maxBytes) {
        error = std::string("the ") + kind.noun + " " + name + kind.tooLong;
        return false;
    }
    // A short read sets eof and fail on the stream, which is the normal case here, so bad() alone
    // tells a real read error. An empty input is accepted and gives an empty text.
    if (input.bad()) {
        error = std::string("cannot read the ") + kind.noun + " " + name;
        return false;
    }
    return true;
}

bool ReadInput(const std::string& path, const InputKind& kind, std::string& text, std::string& error)
{
    // Standard input is not checked for its kind, so a terminal or a device is possible there; the
    // size bound is what ends an endless one.
    if (path == "-")
        return ReadBounded(std::cin, "<stdin>", kind, text, error);
    const std::string what = std::string("the ") + kind.noun + " " + path;
    struct stat about;
    // The kind is checked before the open, so a device or a directory is refused without being
    // opened. A FIFO is let through, and opening it blocks until a writer comes; in a script run
    // the watchdog is already counting by then.
    if (stat(path.c_str(), &about) != 0) {
        error = "cannot read " + what + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(about.st_mode) || !(S_ISREG(about.st_mode) || S_ISFIFO(about.st_mode))) {
        error = what + (S_ISDIR(about.st_mode) ? " is a directory" : " is not a regular file");
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + what + ": " + std::strerror(errno);
        return false;
    }
    return ReadBounded(file, path, kind, text, error);
}

// play URL is the script that a one-element page would make; its lines
// speak of the option that made them, not of a script the user never saw.
bool PlayScript(const HostOptions& options, std::vector<ScriptCommand>& commands, std::string& error)
{
    const std::array<int, 4>& r = options.rect;
    // A rectangle of 0, 0, 640, 360 becomes the line "rect video 0 0 640 360", placed before the
    // play line so that the element has it when playback starts. Without one the line is left out
    // altogether.
    std::string rect = options.hasRect ? "rect video " + std::to_string(r[0]) + " " + std::to_string(r[1]) + " "
            + std::to_string(r[2]) + " " + std::to_string(r[3]) + "\n"
                                       : "";
    std::string text = "new video url=" + options.target + "\npoll video 250\n" + rect
        + "play video -> 0\nexpect-end video within forever\n";
    // The script goes through the same parser as a file does, so both kinds of run share
    // everything after this point. The URL is the part of the text that comes from the user
    // unformatted, hence the wording of the error.
    if (!Script::Parse(text, "play", commands, error)) {
        error = "play: cannot use the URL: " + error;
        return false;
    }
    std::string origin = "play " + options.target;
    // Replaces where each command says it comes from and what it says it does, so that a failure
    // or time-out names the URL or --rect. The verbs are left alone, since they decide what runs.
    // The last text is for whatever is not named before it, here the expect-end line; a new line
    // in the script above needs its own case.
    for (ScriptCommand& command : commands) {
        command.origin = command.verb == Verb::Rect ? "--rect" : origin;
        command.text = command.verb == Verb::New ? "making the element"
            : command.verb == Verb::Poll         ? "polling it"
            : command.verb == Verb::Rect         ? "setting its rectangle"
            : command.verb == Verb::Play         ? "starting it"
                                                 : "waiting for the playback end";
    }
    return true;
}

bool LoadScript(const HostOptions& options, std::vector<ScriptCommand>& commands, std::string& source,
    std::string& error)
{
    if (options.command == HostOptions::Command::Play) {
        source = "play " + options.target;
        return PlayScript(options, commands, error);
    }
    // Set before the read, because the caller uses the source later in its messages and in the
    // record. The parser is not called when the read fails, so the error of the read is kept.
    source = options.target == "-" ? "<stdin>" : options.target;
    std::string text;
    return ReadInput(options.target, SCRIPT, text, error) && Script::Parse(text, source, commands, error);
}

std::string DefaultLogPath()
{
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the path would start at the root folder. The
    // process id keeps runs at the same time apart: with TMPDIR=/var/tmp and process 4211 the file
    // is /var/tmp/vbhost-4211.log.
    std::string base = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    return base + "/vbhost-" + std::to_string(getpid()) + ".log";
}

// Before the libraries load, so that everything they write goes along,
// and always, so that vbhost reads the plug-in's lines of player errors.
// On a terminal the plug-in's lines would tear up the progress lines, so
// there they go to a log file unless told otherwise.
bool RouteDiagnostics(const HostOptions& options, DiagnosticFilter& filter, std::string& error)
{
    // A copy of standard error is taken before the filter starts, and g_errors moves to it first,
    // so that even a failure of the filter is reported on the original stream.
    int saved = dup(STDERR_FILENO);
    std::FILE* errors = saved >= 0 ? fdopen(saved, "w") : nullptr;
    if (errors == nullptr) {
        error = std::string("cannot keep standard error: ") + std::strerror(errno);
        return false;
    }
    // Line buffering hands each finished message on at once. It has to be set before the first
    // output on the stream.
    setvbuf(errors, nullptr, _IOLBF, 0);
    g_errors = errors;
    std::string path = options.logFile == "-" ? "" : options.logFile;
    // With both streams on a terminal and no option, chosen and shown are both false and the lines
    // go to the default log. With either stream redirected and no option they are shown. A log
    // file of "-" shows them even together with quiet, because shown is tested first below; quiet
    // in turn goes before a file name.
    bool chosen = options.quiet || options.logFile == "-" || !path.empty();
    bool shown = options.logFile == "-" || (!chosen && !(isatty(STDOUT_FILENO) && isatty(STDERR_FILENO)));
    if (!chosen && !shown)
        path = DefaultLogPath();
    DiagnosticFilter::Route route = shown ? DiagnosticFilter::Route::Shown
        : options.quiet                   ? DiagnosticFilter::Route::Dropped
                                          : DiagnosticFilter::Route::Logged;
    if (!filter.Start(route, path, saved, error))
        return false;
    // Told just when vbhost picked the file itself, since the user could not know the path
    // otherwise.
    if (!chosen && !shown)
        Complain(0, "the plug-in's diagnostic lines go to " + path + " (--log FILE to choose, --log - to see them)");
    return true;
}

// The path is a reference into the HostOptions, so an Output must not outlive the options it was
// made from. An empty path means that the report was not asked for.
struct Output {
    const std::string& path;
    const char* what;
    std::string (*format)(const RunData&, const std::vector<std::string>&);
};

// The one list of reports, used by both the check before the run and the writing after it, so a
// report added here gets both. The lambdas capture nothing, which lets them convert to the plain
// function pointer; they drop the list of checks that did not run, which the JUnit report alone
// takes.
std::vector<Output> Outputs(const HostOptions& options)
{
    return {
        { options.timelineFile, "timeline",
            [](const RunData& data, const std::vector<std::string>&) { return TimelineWriter::Format(data); } },
        { options.traceFile, "trace",
            [](const RunData& data, const std::vector<std::string>&) { return TraceWriter::Format(data); } },
        { options.junitFile, "JUnit report", JunitWriter::Format },
    };
}

// Before a run that may take long, so that a report that cannot be
// written is found at once.
bool ReportsWritable(const HostOptions& options, std::string& error)
{
    for (const Output& output : Outputs(options)) {
        // Tries each path by writing an empty report to it, and stops at the first that fails.
        if (!output.path.empty() && !OutputFile::Write(output.path, "", output.what, error))
            return false;
    }
    return true;
}

bool WriteReports(const HostOptions& options, const RunData& data, const std::vector<std::string>& unrun)
{
    bool written = true;
    // Goes on after a failure, so that one bad path does not cost the other reports; the result is
    // false if at least one was not written.
    for (const Output& output : Outputs(options)) {
        std::string error;
        if (!output.path.empty() && !OutputFile::Write(output.path, output.format(data, unrun), output.what, error)) {
            Complain(0, error);
            written = false;
        }
    }
    return written;
}

// The checks that did not run because the run stopped at a failure.
std::vector<std::string> Unrun(const ScriptRunner& runner, const std::vector<ScriptCommand>& commands, size_t ran)
{
    std::vector<std::string> unrun;
    // The record's steps stand for the commands that ran, in order, so their number is the index
    // of the first that did not: with 10 commands and 4 steps the search covers indexes 4 to 9.
    // Commands that check nothing are left out, as their absence is no missing result.
    for (size_t index = ran; index < commands.size(); ++index) {
        const ScriptCommand& command = commands[index];
        if (command.checkResult || Script::IsExpectation(command.verb))
            unrun.push_back(runner.Where(command) + ": " + command.text);
    }
    return unrun;
}

// A mistyped sim:// URL would only fail to open, long after the line that
// has it; with the simulator loaded it is refused before anything runs.
bool CheckSimulatorUrls(const HostLibraries& libraries, const std::vector<ScriptCommand>& commands,
    const std::string& source, std::string& error)
{
    for (const ScriptCommand& command : commands) {
        for (const auto& argument : command.arguments) {
            // The comparison also holds for values shorter than six characters, which simply
            // differ. An empty refusal means that the URL is accepted. The libraries must be
            // loaded before this is called.
            if (argument.first != "url" || argument.second.compare(0, 6, "sim://") != 0)
                continue;
            std::string refusal = libraries.SimulatorRefusal(argument.second);
            if (!refusal.empty()) {
                error = Script::Where(command, source) + ": the simulator refuses the URL: " + refusal;
                return false;
            }
        }
    }
    return true;
}

// Returns -1.0 when there is no simulator status to read; callers test for a value below zero
// before they subtract.
double PlayerClock(const HostLibraries& libraries)
{
    VornSimStatus status;
    return libraries.SimulatorStatus(status) ? status.clockSeconds : -1.0;
}

// The plug-in's [ERROR] lines, when they passed through the filter.
void RecordErrorLines(DiagnosticFilter& filter, std::chrono::steady_clock::time_point start, RunRecord& record)
{
    // Returns without calling SetErrors, so the record does not claim an empty list of errors for
    // a run that could not see them.
    if (!filter.Running())
        return;
    std::vector<RunLogLine> errors;
    for (const DiagnosticLine& line : filter.ErrorLines())
        errors.push_back(RunLogLine { std::chrono::duration<double, std::milli>(line.at - start).count(), line.text });
    record.SetErrors(errors);
}

int RunScript(const HostOptions& options, const HostLibraries& libraries, const std::vector<ScriptCommand>& commands,
    const std::string& source, DiagnosticFilter& filter, Watchdog& watchdog)
{
    PluginNotices notices(filter);
    EventLog events;
    // The event log's start serves the record and the error lines too, so that their times share
    // one zero.
    const auto start = events.Start();
    RunRecord record(source, VBHOST_VERSION, start);
    Display display(stdout, isatty(STDOUT_FILENO) != 0);
    Browser browser(libraries, events);
    watchdog.Waiting(" in VideoInitialize: the plug-in has not returned");
    if (browser.Initialize() != 0)
        return Complain(STATUS_FAILED, "VideoInitialize failed (see the plug-in's diagnostic lines)");
    // Checked before any script line runs, because those lines work through this table. A plug-in
    // that leaves a gap counts as bad input, not as a failed run.
    if (const char* missing = browser.MissingTableFunction())
        return Complain(STATUS_BAD_INPUT, std::string("the plug-in left the table function ") + missing + " empty");
    double clockAtStart = PlayerClock(libraries);
    ScriptRunner runner(browser, events, libraries, notices, display, record, source, options.keepGoing);
    int status = 0;
    // A time-out ends the process from the watchdog's thread; what was
    // recorded until then is written first.
    auto lastWords = [&](const std::string& what) {
        // Runs on the watchdog's thread while the main thread may be stuck in a call, so the
        // player's clock is not asked again; -1.0 marks its time as unknown. The list of checks
        // that did not run stays empty here.
        record.Finish(commands.size(), libraries.IsSimulator(), -1.0);
        WriteReports(options, record.Data(), {});
        return what;
    };
    // The description refers to locals of this function, so Stop, which drops it, must come before
    // the function returns. A null command means that no line is running, and the message then
    // names none.
    watchdog.Waiting([&] {
        const ScriptCommand* command = runner.Current();
        return lastWords(command == nullptr ? std::string() : " at " + runner.Where(*command) + ": " + command->text);
    });
    status = runner.Run(commands);
    // Replaces the description before the shutdown, which can hang as well; the message would
    // otherwise still speak of the script's lines.
    watchdog.Waiting([&] { return lastWords(" in the destroy of the elements left or VideoShutdown"); });
    browser.Shutdown();
    // The plug-in's last lines before vbhost's own.
    notices.Sync(NOTICE_SYNC_SECONDS);
    // Joins the watchdog's thread, so from here on the record belongs to this thread alone and a
    // time-out cannot write the reports a second time.
    watchdog.Stop();
    display.Finish();
    RecordErrorLines(filter, start, record);
    double clockAtEnd = PlayerClock(libraries);
    // The player's time is a difference of two readings: from 2.5 to 42.5 gives 40 seconds.
    // Without a first reading it stays -1.0.
    record.Finish(commands.size(), libraries.IsSimulator(), clockAtStart >= 0.0 ? clockAtEnd - clockAtStart : -1.0);
    RunData data = record.Data();
    // With keepGoing a failure does not end the run, so no checks are listed as left out.
    std::vector<std::string> unrun = options.keepGoing ? std::vector<std::string>()
                                                       : Unrun(runner, commands, data.steps.size());
    bool written = WriteReports(options, data, unrun);
    PrintLines(data.Summary());
    for (const std::string& failure : runner.Failures())
        Complain(0, failure);
    // A failed run goes before an unwritten report: with both the status is 1, and 2 is left for a
    // run that passed but lost a report.
    if (status != 0)
        return STATUS_FAILED;
    return written ? 0 : STATUS_BAD_INPUT;
}

// The log's notes, one line each: which lines were skipped or guessed.
void PrintNotes(const FieldLog& log, const std::string& source)
{
    // Drops the first five characters of each note and puts the source in their place, so
    // NoteLines must give at least five.
    for (const std::string& note : log.NoteLines())
        std::printf("%s:%s\n", source.c_str(), note.c_str() + 5);
}

// A log that holds nothing to replay or draw cannot be read for it.
bool ReadLog(const std::string& path, FieldLog& log, std::string& error)
{
    std::string text;
    if (!ReadInput(path, LOG, text, error))
        return false;
    log = LogReader::Read(text);
    // Printed before the test for an empty log, so that a refused log still shows which of its
    // lines were skipped.
    PrintNotes(log, path);
    if (log.items.empty()) {
        error = "the log " + path + " holds no line of the plug-in that vbhost reads (" + std::to_string(log.lines)
            + " lines read; docs/vbhost.md says which level a replay needs)";
        return false;
    }
    return true;
}

// Works from the log alone: no library is loaded, and neither the filter nor the watchdog is
// started.
int DrawTimeline(const HostOptions& options)
{
    FieldLog log;
    std::string error;
    if (!ReadLog(options.fromLog, log, error))
        return Complain(STATUS_BAD_INPUT, error);
    RunData data = LogTimeline::Data(log, options.fromLog, VBHOST_VERSION);
    if (!OutputFile::Write(options.outputFile, TimelineWriter::Format(data), "timeline", error))
        return Complain(STATUS_BAD_INPUT, error);
    std::printf("vbhost: the timeline of %s (%zu lines, %zu elements) is in %s\n", options.fromLog.c_str(), log.lines,
        log.elements.size(), options.outputFile.c_str());
    return 0;
}

int PrintDifferences(const ReplayRunner& runner, const FieldLog& log, const std::string& source)
{
    for (const std::string& difference : runner.Differences())
        std::printf("%s:%s\n", source.c_str(), difference.c_str() + 5);
    // Unanswered reports are told but do not change the status; the differences alone decide
    // between 0 and 1.
    if (runner.Unanswered() > 0)
        std::printf("%s: %d reports of the player were made without the call of the plug-in that they answer\n",
            source.c_str(), runner.Unanswered());
    std::printf("replay: no log holds the results of the calls nor the values read: every call of the player library "
                "succeeded, positions ran from the seeks, lengths came from the URL's duration=\n");
    std::printf("replay: %zu browser calls, %zu reports, %zu events of %zu elements; %zu lines skipped or guessed\n",
        log.Count(FieldKind::Call), log.Count(FieldKind::Report), log.Count(FieldKind::Event), log.elements.size(),
        log.notes.size());
    if (runner.Differences().empty()) {
        std::printf("replay: the browser gets what the log shows\n");
        return 0;
    }
    std::printf("replay: %zu differences from the log\n", runner.Differences().size());
    return STATUS_FAILED;
}

int Replay(const HostOptions& options)
{
    FieldLog log;
    std::string error;
    DiagnosticFilter filter;
    if (!ReadLog(options.target, log, error))
        return Complain(STATUS_BAD_INPUT, error);
    // Writing the scenario replaces the replay: it returns before any library loads, and so also
    // works for a log without browser calls.
    if (!options.scriptFile.empty()) {
        if (!OutputFile::Write(options.scriptFile, LogScript::Format(log, options.target), "scenario", error))
            return Complain(STATUS_BAD_INPUT, error);
        std::printf("vbhost: the scenario of %s is in %s\n", options.target.c_str(), options.scriptFile.c_str());
        return 0;
    }
    // A log can hold reports or events and still have no call, and then nothing would drive the
    // plug-in.
    if (log.Count(FieldKind::Call) == 0)
        return Complain(STATUS_BAD_INPUT,
            "the log " + options.target + " holds no browser call to replay (docs/vbhost.md: the levels of a log)");
    if (!RouteDiagnostics(options, filter, error))
        return Complain(STATUS_BAD_INPUT, error);
    // Made before the libraries and so destroyed after them: on an early return the time-out still
    // covers their destruction.
    Watchdog watchdog(options.timeoutSeconds, g_errors);
    std::string playerPath = options.playerLibrary.empty() ? VBHOST_DEFAULT_REPLAY_LIB : options.playerLibrary;
    std::string pluginPath = options.plugin.empty() ? VBHOST_DEFAULT_PLUGIN : options.plugin;
    HostLibraries libraries;
    watchdog.Waiting(" while loading the player library " + playerPath + " and the plug-in " + pluginPath);
    if (!libraries.Load(playerPath, pluginPath, error))
        return Complain(STATUS_BAD_INPUT, error);
    EventLog events;
    Browser browser(libraries, events);
    watchdog.Waiting(" in VideoInitialize: the plug-in has not returned");
    if (browser.Initialize() != 0)
        return Complain(STATUS_FAILED, "VideoInitialize failed (see the plug-in's diagnostic lines)");
    ReplayRunner runner(browser, events, libraries, log);
    watchdog.Waiting(" during the replay of " + options.target);
    if (!runner.Run(error))
        return Complain(STATUS_BAD_INPUT, error);
    // The shutdown still falls under the time-out, and the comparison is printed after it.
    browser.Shutdown();
    watchdog.Stop();
    return PrintDifferences(runner, log, options.target);
}

} // namespace

int main(int argc, char** argv)
{
    HostOptions options;
    std::string error;
    if (!HostOptions::Parse(argc, argv, options, error))
        return Complain(STATUS_BAD_INPUT, error + " (vbhost --help for usage)");
    // These commands return before standard error is touched, so they need neither a filter nor a
    // watchdog.
    if (options.command == HostOptions::Command::Help) {
        std::fputs(HostOptions::Usage(), stdout);
        return 0;
    }
    if (options.command == HostOptions::Command::Version) {
        std::printf("vbhost %s\n", VBHOST_VERSION);
        return 0;
    }
    if (options.command == HostOptions::Command::Timeline)
        return DrawTimeline(options);
    if (options.command == HostOptions::Command::Replay)
        return Replay(options);
    std::vector<ScriptCommand> commands;
    std::string source;
    DiagnosticFilter filter;
    // The filter is a process of its own, forked before the watchdog's
    // thread starts; the time-out counts from here.
    if (!RouteDiagnostics(options, filter, error))
        return Complain(STATUS_BAD_INPUT, error);
    Watchdog watchdog(options.timeoutSeconds, g_errors);
    // Just the run command reads its script from outside; play makes its own and has no input to
    // wait for.
    if (options.command == HostOptions::Command::Run)
        watchdog.Waiting(" while reading the script " + (options.target == "-" ? "<stdin>" : options.target)
            + ": its end has not come");
    // Both checks come before the libraries load, so a mistake in the script or a report's path is
    // found without starting the plug-in.
    if (!LoadScript(options, commands, source, error) || !ReportsWritable(options, error))
        return Complain(STATUS_BAD_INPUT, error);
    // Set before the load, so that the player library finds it from its first code on. It replaces
    // a value already in the environment; a speedup of 10 is passed as "10.000000".
    if (options.speedup > 0.0)
        setenv("VORNSIM_SPEEDUP", std::to_string(options.speedup).c_str(), 1);
    std::string playerPath = options.playerLibrary.empty() ? VBHOST_DEFAULT_PLAYER_LIB : options.playerLibrary;
    std::string pluginPath = options.plugin.empty() ? VBHOST_DEFAULT_PLUGIN : options.plugin;
    HostLibraries libraries;
    watchdog.Waiting(" while loading the player library " + playerPath + " and the plug-in " + pluginPath);
    if (!libraries.Load(playerPath, pluginPath, error) || !CheckSimulatorUrls(libraries, commands, source, error))
        return Complain(STATUS_BAD_INPUT, error);
    // Whether the library is the simulator is known only after the load, so this comes late, and
    // the run goes on at the player's own speed.
    if (options.speedup > 0.0 && !libraries.IsSimulator())
        Complain(0, "--speedup ignored: the player library is not the simulator");
    std::printf("vbhost: player library %s%s, plug-in %s\n", Escape::Terminal(playerPath).c_str(),
        libraries.IsSimulator() ? " (simulator)" : "", Escape::Terminal(pluginPath).c_str());
    return RunScript(options, libraries, commands, source, filter, watchdog);
}
