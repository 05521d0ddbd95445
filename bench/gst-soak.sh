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

source "$(dirname "${BASH_SOURCE[0]}")/gst-build.sh"
gst_bench_build vorngst_soak

GST_REGISTRY=$build_dir/gst-registry.bin "$build_dir/tests/gst/vorngst_soak" "$media" --minutes "$minutes" \
    --warm-up 30 "${window[@]}"
