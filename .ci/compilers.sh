#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The compilers a box's toolchain may bring, called by .ci/run from the
# repository's root: the plug-in built as C++11 with g++ 11 and 12 and
# clang 13 and 15 (Debian's packages), -Wall -Wextra -pedantic -Werror, and
# with each of them the probes of tests/structure/later-standards: every
# construct of a later standard fails the plug-in's build. The builds are
# the presets gcc-11, gcc-12, clang-13 and clang-15 (CMakePresets.json).
# It installs the compilers with apt-get, only when missing (as root).
#
# Knobs (environment): VB_JOBS (build jobs, 2), VB_COMPILERS (which
# presets, all four).
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${VB_JOBS:-2}
COMPILERS=${VB_COMPILERS:-gcc-11 gcc-12 clang-13 clang-15}

say() { echo "compilers: $*"; }

source .ci/packages.sh
install_missing g++-11 g++-12 clang-13 clang-15 libgtest-dev

for preset in $COMPILERS; do
    start=$SECONDS
    log="build-$preset/ci.log"
    rm -rf "build-$preset"
    mkdir -p "build-$preset"
    if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j"$JOBS" &&
        ctest --preset "$preset"; } >"$log" 2>&1; then
        tail -n 60 "$log"
        say "$preset FAILED (whole log: $log)"
        exit 1
    fi
    say "$preset: $(sed -n 's/^-- The CXX compiler identification is //p' "$log"), no warning," \
        "later standards refused, in $((SECONDS - start)) s"
done
say "all passed: $COMPILERS"
