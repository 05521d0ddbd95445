// SPDX-License-Identifier: MIT
// Runs a fuzz target over files without libFuzzer, so that every committed
// input is a test of the ordinary suite, whatever the compiler:
//
//   fuzz_command_sequence_replay [--twice] [--listing | --expect LISTING] file-or-folder...
//
// Each file (each file of a folder, in name order) is one input. A broken
// expectation aborts, as under libFuzzer. With --twice every input runs
// twice and what it made the plug-in do (FuzzEnvironment::Trace) must be
// the same both times: a finding then replays.
//
// --listing prints what each input made the plug-in do: a line "input
// NAME" (the file's name without its folder), then the trace, one call a
// line, without the reads of the player's state (hundreds per input, from
// the waits' polls). --expect compares that listing with a committed one and fails at
// the first line that differs. The listing depends on nothing but the
// bytes, so a listing written on one machine holds on every architecture
// and byte order: the cross builds check that it does.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

const std::string STATE_READ = "vornstbapi_getPlaybackState(";

std::vector<std::string> InputFiles(const std::vector<std::string>& paths)
{
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        if (!std::filesystem::is_directory(path)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> inside;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (entry.is_regular_file()) {
                inside.push_back(entry.path().string());
            }
        }
        std::sort(inside.begin(), inside.end());
        files.insert(files.end(), inside.begin(), inside.end());
    }
    return files;
}

bool Read(const std::string& file, std::vector<uint8_t>& bytes)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> Run(const std::vector<uint8_t>& bytes)
{
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return FuzzEnvironment::Trace();
}

// Where the second run went another way, for the one who must find out why.
void ShowDifference(const std::string& file, const std::vector<std::string>& first,
    const std::vector<std::string>& second)
{
    size_t index = 0;
    while (index < first.size() && index < second.size() && first[index] == second[index]) {
        ++index;
    }
    const auto call = [index](const std::vector<std::string>& calls) {
        return index < calls.size() ? calls[index] : std::string("(no more calls)");
    };
    std::fprintf(stderr, "%s: the second run made other library calls than the first, from call %zu on: %s, then %s\n",
        file.c_str(), index, call(first).c_str(), call(second).c_str());
}

void AddToListing(const std::string& file, const std::vector<std::string>& trace, std::string& listing)
{
    listing += "input " + std::filesystem::path(file).filename().string() + "\n";
    for (const std::string& call : trace) {
        if (call.compare(0, STATE_READ.size(), STATE_READ) != 0) {
            listing += call + "\n";
        }
    }
}

// The first line where the listing made here leaves the committed one.
bool MatchesListing(const std::string& made, const std::string& expectedFile)
{
    std::vector<uint8_t> expectedBytes;
    if (!Read(expectedFile, expectedBytes)) {
        std::fprintf(stderr, "cannot read %s\n", expectedFile.c_str());
        return false;
    }
    std::istringstream madeLines(made);
    std::istringstream expectedLines(std::string(expectedBytes.begin(), expectedBytes.end()));
    std::string madeLine;
    std::string expectedLine;
    for (size_t number = 1;; ++number) {
        const bool moreMade = static_cast<bool>(std::getline(madeLines, madeLine));
        const bool moreExpected = static_cast<bool>(std::getline(expectedLines, expectedLine));
        if (!moreMade && !moreExpected) {
            return true;
        }
        if (moreMade != moreExpected || madeLine != expectedLine) {
            std::fprintf(stderr, "%s:%zu: expected \"%s\", made \"%s\"\n", expectedFile.c_str(), number,
                moreExpected ? expectedLine.c_str() : "(end)", moreMade ? madeLine.c_str() : "(end)");
            return false;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    bool twice = false;
    bool listing = false;
    std::string expected;
    std::vector<std::string> paths;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--twice") == 0) {
            twice = true;
        } else if (std::strcmp(argv[index], "--listing") == 0) {
            listing = true;
        } else if (std::strcmp(argv[index], "--expect") == 0 && index + 1 < argc) {
            expected = argv[++index];
        } else {
            paths.push_back(argv[index]);
        }
    }
    const std::vector<std::string> files = InputFiles(paths);
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [--twice] [--listing | --expect LISTING] file-or-folder...\n", argv[0]);
        return 2;
    }
    int differing = 0;
    std::string made;
    for (const std::string& file : files) {
        std::vector<uint8_t> bytes;
        if (!Read(file, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 2;
        }
        const std::vector<std::string> first = Run(bytes);
        AddToListing(file, first, made);
        if (!twice) {
            continue;
        }
        const std::vector<std::string> second = Run(bytes);
        if (second != first) {
            ShowDifference(file, first, second);
            ++differing;
        }
    }
    if (listing) {
        std::fputs(made.c_str(), stdout);
        return differing == 0 ? 0 : 1;
    }
    const bool listed = expected.empty() || MatchesListing(made, expected);
    std::printf("%zu inputs replayed%s, %d differing%s\n", files.size(), twice ? " twice" : "", differing,
        expected.empty() ? ""
            : listed     ? ", as listed"
                         : ", not as listed");
    return differing == 0 && listed ? 0 : 1;
}
