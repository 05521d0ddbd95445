#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The GStreamer player library left running: cycles of open, play, seek,
# pause and hand-over to the other clip on the generated clips for
# MINUTES, with the resident memory, threads and open descriptors printed
# at the start and every minute (see docs/performance.md). Builds in
# Release into build-bench-gst/ beside bench/ (or $VB_BENCH_BUILD_DIR).
#
#   bench/gst-soak.sh MINUTES [--xvfb]
#
# --xvfb plays into a window on an X server of its own instead of fake
# sinks. Needs what the tests need plus GStreamer (docs/gstreamer.md).
set -euo pipefail

if (($# < 1)) || ! [[ $1 =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: bench/gst-soak.sh MINUTES [--xvfb]" >&2
    exit 2
fi
minutes=$1
window=()
if [[ ${2:-} == --xvfb ]]; then
    window=(--xvfb "$(command -v Xvfb)")
fi

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VB_BENCH_BUILD_DIR:-$source_dir/build-bench-gst}

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVB_BUILD_GSTREAMER=ON >/dev/null
cmake --build "$build_dir" -j2 --target vorngst vorngst_soak >/dev/null
media=$build_dir/tests/gst/media
cmake -DGST_LAUNCH="$(command -v gst-launch-1.0)" -DGST_INSPECT="$(command -v gst-inspect-1.0)" -DOUT="$media" \
    -P "$source_dir/tests/gst/MakeClips.cmake"

GST_REGISTRY=$build_dir/gst-registry.bin "$build_dir/tests/gst/vorngst_soak" "$media" --minutes "$minutes" \
    --warm-up 30 "${window[@]}"
