#!/bin/bash
# SPDX-License-Identifier: MIT
# Line and branch coverage of the plug-in's own code (support/, stb/,
# playback/, backend/) over the whole test suite, the fuzzers' corpus
# replays included:
#
#   tools/coverage.sh [build-folder]      (default: build-coverage)
#
# Builds with g++ --coverage, runs every test, and prints the figures per
# folder, then each line that no test ran and each branch that no test
# took, by file and line. gcovr's
# JSON report stays in the build folder (coverage.json). Needs cmake, g++,
# GoogleTest and gcovr (apt-get install gcovr). Knob: VB_JOBS (4).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build-coverage}
JOBS=${VB_JOBS:-4}
# Atomic counters: the plug-in's threads run the same code at once.
FLAGS="--coverage -O0 -fprofile-update=atomic"

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS=--coverage -DCMAKE_SHARED_LINKER_FLAGS=--coverage >/dev/null
cmake --build "$BUILD" -j"$JOBS" >/dev/null
find "$BUILD" -name '*.gcda' -delete
ctest --test-dir "$BUILD" -j"$JOBS" --output-on-failure >"$BUILD/coverage-ctest.log" || {
    tail -n 40 "$BUILD/coverage-ctest.log"
    echo "coverage: the suite failed; figures not made" >&2
    exit 1
}

# Branches the compiler adds for exceptions the plug-in never throws, and
# those it proves unreachable, are left out of the figures.
gcovr --root . --object-directory "$BUILD" --filter '(support|stb|playback|backend)/' \
    --exclude-directories '.*/CompilerId.*' \
    --exclude-throw-branches --exclude-unreachable-branches --json "$BUILD/coverage.json" >/dev/null

python3 - "$BUILD/coverage.json" "$BUILD" <<'PYTHON'
import collections
import json
import re
import sys

with open(sys.argv[1]) as report:
    files = json.load(report)["files"]

# A layer's headers reach its users through the build's include tree
# (<build>/include/<library>/<folder> links to <folder>): counted under
# their own path, with the lines of both names taken together.
through_tree = re.compile("^" + re.escape(sys.argv[2].rstrip("/")) + "/include/[^/]+/")
merged = collections.defaultdict(dict)
for entry in files:
    lines = merged[through_tree.sub("", entry["file"])]
    for line in entry["lines"]:
        if line.get("gcovr/noncode"):
            continue
        counts = lines.setdefault(line["line_number"], [0, [0] * len(line["branches"])])
        counts[0] += line["count"]
        for index, branch in enumerate(line["branches"][:len(counts[1])]):
            counts[1][index] += branch["count"]

totals = collections.OrderedDict()
unrun = []
uncovered = []
for name in sorted(merged):
    folder = name.split("/")[0]
    figures = totals.setdefault(folder, [0, 0, 0, 0])
    for number, (count, branches) in sorted(merged[name].items()):
        figures[0] += 1
        figures[1] += count > 0
        if count == 0:
            unrun.append("%s:%d" % (name, number))
        for index, taken in enumerate(branches):
            figures[2] += 1
            figures[3] += taken > 0
            if taken == 0:
                uncovered.append("%s:%d: branch %d not taken" % (name, number, index))

def percent(part, whole):
    return 100.0 * part / whole if whole else 100.0

print("%-10s %17s %21s" % ("folder", "lines", "branches"))
grand = [0, 0, 0, 0]
for folder, figures in totals.items():
    grand = [a + b for a, b in zip(grand, figures)]
    print("%-10s %6d/%-5d %5.1f%% %6d/%-5d %5.1f%%" % (folder, figures[1], figures[0], percent(figures[1], figures[0]),
        figures[3], figures[2], percent(figures[3], figures[2])))
print("%-10s %6d/%-5d %5.1f%% %6d/%-5d %5.1f%%" % ("all", grand[1], grand[0], percent(grand[1], grand[0]),
    grand[3], grand[2], percent(grand[3], grand[2])))
print()
print("lines not run (%d):" % len(unrun))
for line in unrun:
    print("  " + line)
print()
print("branches not taken (%d):" % len(uncovered))
for branch in uncovered:
    print("  " + branch)
PYTHON
