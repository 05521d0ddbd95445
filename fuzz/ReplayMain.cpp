// SPDX-License-Identifier: MIT
// Runs a fuzz target over files without libFuzzer, so that every committed
// input is a test of the ordinary suite, whatever the compiler:
//
//   fuzz_command_sequence_replay [--twice] file-or-folder...
//
// Each file (each file of a folder, in name order) is one input. A broken
// expectation aborts, as under libFuzzer. With --twice every input runs
// twice and what it made the plug-in do (FuzzEnvironment::Trace) must be
// the same both times: a finding then replays.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    bool twice = false;
    std::vector<std::string> paths;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--twice") == 0) {
            twice = true;
        } else {
            paths.push_back(argv[index]);
        }
    }
    const std::vector<std::string> files = InputFiles(paths);
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [--twice] file-or-folder...\n", argv[0]);
        return 2;
    }
    int differing = 0;
    for (const std::string& file : files) {
        std::vector<uint8_t> bytes;
        if (!Read(file, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 2;
        }
        const std::vector<std::string> first = Run(bytes);
        if (!twice) {
            continue;
        }
        const std::vector<std::string> second = Run(bytes);
        if (second != first) {
            ShowDifference(file, first, second);
            ++differing;
        }
    }
    std::printf("%zu inputs replayed%s, %d differing\n", files.size(), twice ? " twice" : "", differing);
    return differing == 0 ? 0 : 1;
}
