// SPDX-License-Identifier: MIT
// What the process that runs the checks tells the program that watches
// it (see IsolatedRun), one line per message through a pipe: the library
// loaded, a line for the output, a check begun, a check's result, a library that cannot be
// loaded, the end of the run. Fields are separated by tabs; a tab, a line
// break or a backslash inside a field is escaped, so any text travels.
#ifndef TOOLS_CONFORM_RUNCHANNEL_H
#define TOOLS_CONFORM_RUNCHANNEL_H

#include "CheckResult.h"

#include <cstddef>
#include <string>
#include <vector>

class RunChannel {
public:
    enum class Kind { Loaded, Line, Started, Finished, Refused, Done };

    struct Message {
        Kind kind = Kind::Done;
        std::size_t index = 0; // Started, Finished: the check's place in the plan
        CheckResult result {}; // Finished
        std::string text;      // Line, Refused
    };

    // The write end, in the process that runs the checks.
    explicit RunChannel(int descriptor)
        : m_Descriptor(descriptor)
    {
    }

    // The library is loaded; the media are made next (the GStreamer
    // player's clip takes a while).
    void Loaded();
    void Line(const std::string& text);
    void Started(std::size_t index);
    void Finished(std::size_t index, const CheckResult& result);
    void Refused(const std::string& why);
    void Done();

    // One line as Send wrote it, without its line break; false when it is
    // not a message.
    static bool Parse(const std::string& line, Message& message);

private:
    void Send(const std::vector<std::string>& fields);

    int m_Descriptor;
};

#endif
