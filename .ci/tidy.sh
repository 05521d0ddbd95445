#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static checks, called by .ci/run from the repository's root:
#   .ci/tidy.sh          clang-tidy on the plug-in's sources (backend/,
#                        playback/, stb/, support/) with the checks of
#                        .clang-tidy and the compile database of a clang
#                        configuration (nothing is built);
#   .ci/tidy.sh format   clang-format --dry-run --Werror on every C and C++
#                        file of the tree, with .clang-format;
#   .ci/tidy.sh all      both.
# Fails on the first finding. Knobs (environment): VB_JOBS (parallel
# clang-tidy runs, 2), VB_TIDY_BUILD_DIR (the configuration, build-tidy).
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${VB_JOBS:-2}
BUILD=${VB_TIDY_BUILD_DIR:-build-tidy}
PLUGIN_FOLDERS=(backend playback stb support)

# The configuration of the plug-in alone gives every source its real
# flags and include trees; the trees are made when it is configured.
tidy_plugin() {
    cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DBUILD_TESTING=OFF -DVB_BUILD_TOOLS=OFF >/dev/null
    local sources=()
    local folder
    for folder in "${PLUGIN_FOLDERS[@]}"; do
        sources+=("$folder"/*.cpp)
    done
    echo "clang-tidy: ${#sources[@]} sources of the plug-in"
    # Its count of the warnings it suppressed (in system headers) is noise.
    local output status=0
    output=$(printf '%s\n' "${sources[@]}" | xargs -P "$JOBS" -n 1 clang-tidy -p "$BUILD" --quiet 2>&1) || status=$?
    grep -Ev '^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$' <<<"$output" || true
    if ((status != 0)); then
        echo "clang-tidy: findings above"
        return 1
    fi
    echo "clang-tidy: clean"
}

# Every C and C++ file that the repository holds, wherever it is; the
# build folders are not the repository's.
format_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z -- '*.c' '*.cpp' '*.h'
    else
        find . \( -path './build*' -prune \) -o \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -type f -print0
    fi
}

check_format() {
    local count
    count=$(format_files | tr -cd '\0' | wc -c)
    echo "clang-format: $count files"
    format_files | xargs -0 clang-format --dry-run --Werror
    echo "clang-format: every file formatted"
}

case "${1:-tidy}" in
tidy) tidy_plugin ;;
format) check_format ;;
all)
    tidy_plugin
    check_format
    ;;
*)
    echo "usage: $0 [tidy|format|all]" >&2
    exit 2
    ;;
esac
