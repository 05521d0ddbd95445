// SPDX-License-Identifier: MIT
// One line on standard error per library call or delivered report, for
// VORNSIM_TRACE (TraceLevel's words or numbers): 1 (info) traces every
// call but the frequent state reads and position queries, 2 (debug,
// verbose) traces those as well; 0 (error) only says why a URL is
// refused, and none not even that.
//
// A call's line shows its arguments and, for out-pointers, what the call
// wrote: "[vornsim] getVolume(&100) = 0". The host's call observer gets the
// same text of each call but the frequent reads, whatever the level.
#ifndef TOOLS_SIM_SIMTRACE_H
#define TOOLS_SIM_SIMTRACE_H

#include "SimPlayer.h"
#include "TraceLevel.h"
#include "vornsim.h"
#include "vornstbapi.h"

#include <atomic>
#include <mutex>
#include <string>

class SimTrace {
public:
    static constexpr int CALLS = 1;
    static constexpr int EVERYTHING = 2;

    // Traced at `level`, and given to the call observer (vornsim.h) when
    // it is no frequent read.
    template <typename... Args>
    static void Call(int level, int needed, const char* name, int result, Args... args)
    {
        const bool observed = needed == CALLS && m_CallObserved.load();
        if (level < needed && !observed)
            return;
        std::string arguments;
        ((Append(arguments, args, result == 0), arguments += ", "), ...);
        if (!arguments.empty())
            arguments.resize(arguments.size() - 2);
        const std::string call = std::string(name) + "(" + arguments + ")";
        if (level >= needed)
            Write("[vornsim] " + call + " = " + std::to_string(result));
        if (observed)
            Observe(call, result);
    }
    static void SetCallObserver(vornsim_call_observer_func observer, void* user);

    static void Report(int level, const SimReport& report, bool delivered);
    // At every level but none: "[vornsim] play('URL'): URL refused, key 'k', value 'v': why; the playback fails
    // to open".
    static void Refusal(int level, const char* url, const std::string& why);

private:
    static void Append(std::string& line, int value, bool written);
    static void Append(std::string& line, const char* text, bool written);
    static void Append(std::string& line, const int* out, bool written);
    static void Append(std::string& line, char** out, bool written);
    static void Append(std::string& line, const vornstbapi_playbackState* out, bool written);
    static void Append(std::string& line, const void* pointer, bool written);
    static void Write(const std::string& line);
    static void Observe(const std::string& call, int result);

    // The observer is called and replaced under m_ObserverMutex, so that
    // once replaced it is not running.
    static std::atomic<bool> m_CallObserved;
    static std::mutex m_ObserverMutex;
    static vornsim_call_observer_func m_CallObserver;
    static void* m_CallObserverUser;
};

#endif
