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

source "$(dirname "${BASH_SOURCE[0]}")/gst-build.sh"
gst_bench_build vorngst_bench

GST_REGISTRY=$build_dir/gst-registry.bin VORNGST_VIDEO=none VORNGST_AUDIO=none \
    "$build_dir/tests/gst/vorngst_bench" "$media" "$@"
