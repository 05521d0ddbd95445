# SPDX-License-Identifier: MIT
# Sourced by the GStreamer benchmarks. gst_bench_build TARGET builds the
# GStreamer player library and TARGET in Release into build-bench-gst/
# beside bench/ (or $VB_BENCH_BUILD_DIR) and makes the clips there; it sets
# build_dir and media.
gst_bench_build() {
    local source_dir
    source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    build_dir=${VB_BENCH_BUILD_DIR:-$source_dir/build-bench-gst}

    cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVB_BUILD_GSTREAMER=ON >/dev/null
    cmake --build "$build_dir" -j2 --target vorngst "$1" >/dev/null
    media=$build_dir/tests/gst/media
    cmake -DGST_LAUNCH="$(command -v gst-launch-1.0)" -DGST_INSPECT="$(command -v gst-inspect-1.0)" -DOUT="$media" \
        -P "$source_dir/tests/gst/MakeClips.cmake"
}
