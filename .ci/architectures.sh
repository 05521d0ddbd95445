#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every box architecture, called by .ci/run from the repository's root: for
# 64-bit ARM, 32-bit ARM (hard float) and 32-bit MIPS in both byte orders,
#   1. the whole suite cross-built with Debian's cross compilers (presets
#      aarch64, arm, mipsel, mips) and run under qemu-user;
#   2. the plug-in alone (presets box-*), as an integrator builds it:
#      exactly the four entry points exported, the 59 player functions
#      left undefined, nothing needed beyond the C and C++ runtimes, and
#      its stripped size.
# The architectures run side by side, each with its own log in its build
# folder; a failed one shows the end of its log. It installs what it needs
# with apt-get, only when missing (as root).
#
# Knobs (environment): VB_JOBS (build and test jobs per architecture, 2),
# VB_ARCHES (which, "aarch64 arm mipsel mips"), VB_ARCH_SUITE_SECONDS
# (bound on one architecture's emulated test run, 1800), VB_ARCH_CTEST_ARGS
# (more ctest arguments for the emulated runs, none).
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${VB_JOBS:-2}
ARCHES=${VB_ARCHES:-aarch64 arm mipsel mips}
SUITE_SECONDS=${VB_ARCH_SUITE_SECONDS:-1800}

say() { echo "architectures: $*"; }

triple() {
    case "$1" in
    aarch64) echo aarch64-linux-gnu ;;
    arm) echo arm-linux-gnueabihf ;;
    mipsel) echo mipsel-linux-gnu ;;
    mips) echo mips-linux-gnu ;;
    *) return 1 ;;
    esac
}

# Each step ends the architecture's run when it fails: these run inside
# a condition, where set -e does not hold.
suite() {
    local arch="$1"
    cmake --preset "$arch" || return
    cmake --build --preset "$arch" -j"$JOBS" || return
    # shellcheck disable=SC2086
    timeout --kill-after=30 "$SUITE_SECONDS" ctest --preset "$arch" -j"$JOBS" ${VB_ARCH_CTEST_ARGS:-}
}

# The player functions the header declares, one a line, sorted.
player_functions() {
    grep -o 'vornstbapi_[A-Za-z]*(' platform/vornstbapi.h | tr -d '(' | sort -u
}

plugin_alone() {
    local arch="$1" tools build="build-box-$1"
    tools=$(triple "$arch")
    rm -rf "$build"
    cmake --preset "box-$arch" || return
    cmake --build --preset "box-$arch" -j"$JOBS" || return
    local plugin="$build/libvideobackend.so"
    cmake -DLIBRARY="$plugin" -DNM="$tools-nm" -DHEADER=platform/vornstbapi.h -P tests/support/CheckExports.cmake ||
        return
    local left_undefined
    left_undefined=$("$tools-nm" -D --undefined-only "$plugin" | grep -o 'vornstbapi_[A-Za-z]*' | sort -u)
    if [[ "$left_undefined" != "$(player_functions)" ]]; then
        echo "$plugin does not leave exactly the player library's functions undefined:"
        diff <(player_functions) <(echo "$left_undefined") || true
        return 1
    fi
    local needed unexpected
    needed=$("$tools-readelf" -d "$plugin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    unexpected=$(grep -vxE 'libstdc\+\+\.so\.6|libm\.so\.6|libgcc_s\.so\.1|libc\.so\.6|ld-linux[-a-z0-9_]*\.so\.[0-9]+|ld\.so\.1' <<<"$needed" || true)
    if [[ -n "$unexpected" ]]; then
        echo "$plugin needs more than the C and C++ runtimes: $unexpected"
        return 1
    fi
    if [[ "$arch" == arm ]] && ! "$tools-readelf" -A "$plugin" | grep -q 'Tag_ABI_VFP_args: VFP registers'; then
        echo "$plugin does not pass floating-point arguments in VFP registers"
        return 1
    fi
    "$tools-strip" -o "$build/libvideobackend.stripped.so" "$plugin" || return
    echo "$(player_functions | wc -l) player functions left undefined, needs $(xargs <<<"$needed");" \
        "stripped size $(stat -c %s "$build/libvideobackend.stripped.so") bytes"
}

# One architecture, suite then plug-in alone, into build-<arch>/ci.log.
architecture() {
    local arch="$1" start=$SECONDS
    mkdir -p "build-$arch"
    if ! { suite "$arch" && plugin_alone "$arch"; } >"build-$arch/ci.log" 2>&1; then
        tail -n 80 "build-$arch/ci.log"
        say "$arch FAILED after $((SECONDS - start)) s (whole log: build-$arch/ci.log)"
        return 1
    fi
    grep -E 'tests passed|tests failed|\(Skipped\)|stripped size' "build-$arch/ci.log" |
        sed "s/^/$arch: /"
    say "$arch passed in $((SECONDS - start)) s"
}

source .ci/packages.sh
packages=(qemu-user googletest binutils)
for arch in $ARCHES; do
    packages+=("g++-$(triple "$arch")")
done
install_missing "${packages[@]}"

pids=()
for arch in $ARCHES; do
    architecture "$arch" &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
if ((failed)); then
    say "FAILED"
    exit 1
fi
say "all passed: $ARCHES"
