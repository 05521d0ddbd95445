#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The GStreamer player library beside plain playbin with the same fake
# sinks, in one run: play to "playing", a seek to its end, and CPU while a
# 720p clip plays (see docs/performance.md). Builds in Release into
# build-bench-gst/ beside bench/ (or $VB_BENCH_BUILD_DIR), makes the clips
# there and takes about a minute.
#
#   bench/gst.sh [ROUNDS]
#
# Needs what the tests need plus GStreamer (docs/gstreamer.md).
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VB_BENCH_BUILD_DIR:-$source_dir/build-bench-gst}

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVB_BUILD_GSTREAMER=ON >/dev/null
cmake --build "$build_dir" -j2 --target vorngst vorngst_bench >/dev/null
media=$build_dir/tests/gst/media
cmake -DGST_LAUNCH="$(command -v gst-launch-1.0)" -DGST_INSPECT="$(command -v gst-inspect-1.0)" -DOUT="$media" \
    -P "$source_dir/tests/gst/MakeClips.cmake"

GST_REGISTRY=$build_dir/gst-registry.bin VORNGST_VIDEO=none VORNGST_AUDIO=none \
    "$build_dir/tests/gst/vorngst_bench" "$media" "$@"
