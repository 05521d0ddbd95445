#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the plug-in and its benchmarks in Release (-O2) and runs them:
# every hot path beside its floor, then the summary of ratios and figures
# against their targets, then the stripped size and the dynamic symbols of
# libvideobackend.so. Takes about 45 seconds, 10 of them idle on purpose.
#
#   bench/run.sh                                   # everything
#   bench/run.sh --benchmark_filter='GetPosition|FloorClock'
#
# Arguments go to the benchmark program (Google Benchmark's flags). The
# build goes to build-bench/ beside bench/, or to $VB_BENCH_BUILD_DIR.
# Needs CMake, a C++17 compiler and Google Benchmark (Debian:
# libbenchmark-dev).
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VB_BENCH_BUILD_DIR:-$source_dir/build-bench}

cmake -S "$source_dir" -B "$build_dir" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DVB_BUILD_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF \
    -DVB_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build_dir" -j2 --target videobackend vb_bench >/dev/null

"$build_dir/bench/vb_bench" "$@"

library=$build_dir/libvideobackend.so
stripped=$(mktemp)
trap 'rm -f "$stripped"' EXIT
strip --strip-all -o "$stripped" "$library"

symbols() {
    nm -D "$1" "$library" | awk '{ print $NF }' | sort
}

# One list on indented lines of at most 100 characters.
wrapped() {
    paste -sd' ' | fold -s -w 96 | sed 's/^/  /'
}

echo
echo "libvideobackend.so: $(stat -c %s "$library") bytes as built, $(stat -c %s "$stripped") bytes stripped"
size "$stripped" | sed 's/^/  /'
exported=$(symbols --defined-only)
undefined=$(symbols --undefined-only)
echo "exported ($(wc -l <<<"$exported")):"
wrapped <<<"$exported"
echo "undefined, player library ($(grep -c '^vornstbapi_' <<<"$undefined")):"
grep '^vornstbapi_' <<<"$undefined" | wrapped
echo "undefined, C and C++ runtimes ($(grep -vc '^vornstbapi_' <<<"$undefined")):"
grep -v '^vornstbapi_' <<<"$undefined" | wrapped
