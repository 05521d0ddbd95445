#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the plug-in, the player simulator and vb_figures in Release (-O2)
# and prints the figures that have no target (docs/performance.md): memory,
# the dispatch thread's stack, bytes of diagnostic output, the time each
# browser call blocks its thread. With --arm also for the 32-bit ARM build,
# run under qemu-arm (Debian: g++-arm-linux-gnueabihf, qemu-user). Takes
# about two minutes per build, most of it the two minutes of steady
# playback; a number of seconds as the last argument shortens those.
#
#   bench/figures.sh            # this machine
#   bench/figures.sh --arm 20   # and the ARM build, 20 s of each polling rate
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
arm=false
if [[ ${1:-} == --arm ]]; then
    arm=true
    shift
fi
seconds=${1:-60}

# build DIR [CMAKE ARGUMENTS...]
build() {
    local dir=$1
    shift
    cmake -S "$source_dir" -B "$dir" "$@" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DVB_BUILD_BENCHMARKS=ON \
        -DBUILD_TESTING=OFF \
        -DVB_BUILD_TOOLS=ON >/dev/null
    cmake --build "$dir" -j2 --target videobackend vornsim vb_figures >/dev/null
}

native=$source_dir/build-figures
build "$native"
echo "x86-64:"
"$native/bench/vb_figures" "$native/tools/sim/libvornsim.so" "$native/libvideobackend.so" "$seconds" | sed 's/^/  /'

if $arm; then
    cross=$source_dir/build-figures-arm
    build "$cross" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/arm-linux-gnueabihf.cmake"
    echo "32-bit ARM under qemu-arm (resident memory is the emulator's):"
    qemu-arm -L /usr/arm-linux-gnueabihf "$cross/bench/vb_figures" "$cross/tools/sim/libvornsim.so" \
        "$cross/libvideobackend.so" "$seconds" | sed 's/^/  /'
    size "$cross/libvideobackend.so" | sed 's/^/  /'
fi
