// SPDX-License-Identifier: MIT
// Writes one of vbhost's reports (timeline, trace, JUnit) to its file.
#ifndef TOOLS_VBHOST_OUTPUTFILE_H
#define TOOLS_VBHOST_OUTPUTFILE_H

#include <string>

class OutputFile {
public:
    // `what` names the report in the message: "cannot write the trace t.json: ...".
    static bool Write(const std::string& path, const std::string& text, const char* what, std::string& error);
};

#endif
