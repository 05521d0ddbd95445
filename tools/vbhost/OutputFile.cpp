// SPDX-License-Identifier: MIT
#include "OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Writes the whole text in one go and reports a failure of opening, writing or closing in `error`,
// which stays untouched on success.
bool OutputFile::Write(const std::string& path, const std::string& text, const char* what, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    int cause = errno;
    // Closing flushes what is still buffered, so a full disk may show only here. An earlier
    // failure keeps its own cause.
    if (file != nullptr && std::fclose(file) != 0 && written) {
        written = false;
        cause = errno;
    }
    if (!written)
        error = std::string("cannot write the ") + what + " " + path + ": " + std::strerror(cause);
    return written;
}
