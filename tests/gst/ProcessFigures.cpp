// SPDX-License-Identifier: MIT
#include "ProcessFigures.h"

#include <dirent.h>

#include <fstream>
#include <string>

// Takes snapshots of the process from Linux's /proc, a folder's entry count or the number on one
// status line, with -1 for no answer.
int ProcessFigures::Entries(const char* directory)
{
    int count = 0;
    DIR* entries = opendir(directory);
    if (entries == nullptr)
        return -1;
    // Leaves out "." and "..", and with them any other dot name.
    while (dirent* entry = readdir(entries))
        count += entry->d_name[0] != '.' ? 1 : 0;
    closedir(entries);
    return count;
}

long ProcessFigures::ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}
