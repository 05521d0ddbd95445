#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The hardening part of CI, called by .ci/run from the repository's root:
#   1. the whole suite cross-built for 32-bit ARM (hard float) and run
#      under qemu-arm, as it runs on the box;
#   2. the plug-in alone cross-built with the same toolchain file and no
#      test tool at all (BUILD_TESTING=OFF), as an integrator builds it;
#   3. each libFuzzer target for a bounded time, from its seed corpus.
# It installs what it needs with apt-get, only when missing (as root).
#
# Knobs (environment): VB_JOBS (build jobs, 2), VB_FUZZ_SECONDS (per
# target, 15), VB_FUZZ_MAX_LEN (512), VB_ARM_CTEST_ARGS (more ctest
# arguments for the emulated run, none).
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${VB_JOBS:-2}
FUZZ_SECONDS=${VB_FUZZ_SECONDS:-15}
FUZZ_MAX_LEN=${VB_FUZZ_MAX_LEN:-512}
# The builds are the presets arm, box-arm and fuzz (CMakePresets.json).
ARM_BUILD=build-arm
ARM_PLUGIN_BUILD=build-box-arm
FUZZ_BUILD=build-fuzz
FUZZ_TARGETS="can_play_type new_arguments display_rect command_sequence abi_surface script_parser sim_url report_writers"

say() { echo "hardening: $*"; }

arm_suite() {
    say "32-bit ARM: cross-building the whole suite"
    cmake --preset arm >/dev/null
    cmake --build --preset arm -j"$JOBS" >/dev/null
    say "32-bit ARM: running the suite under qemu-arm"
    # shellcheck disable=SC2086
    ctest --preset arm -j"$JOBS" ${VB_ARM_CTEST_ARGS:-}
}

arm_plugin_alone() {
    say "32-bit ARM: the plug-in alone, without any test tool"
    rm -rf "$ARM_PLUGIN_BUILD"
    cmake --preset box-arm >/dev/null
    cmake --build --preset box-arm -j"$JOBS" >/dev/null
    local attributes
    attributes=$(arm-linux-gnueabihf-readelf -h -A "$ARM_PLUGIN_BUILD/libvideobackend.so")
    grep -q 'Machine: *ARM' <<<"$attributes"
    grep -q 'Tag_ABI_VFP_args: VFP registers' <<<"$attributes"
    say "32-bit ARM: $ARM_PLUGIN_BUILD/libvideobackend.so built, hard-float calls"
}

fuzzers() {
    say "fuzzers: building with clang, the plug-in instrumented"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j"$JOBS" >/dev/null
    local summary=()
    for target in $FUZZ_TARGETS; do
        local work="$FUZZ_BUILD/fuzz-work/$target"
        local log="$FUZZ_BUILD/fuzz-work/$target.log"
        mkdir -p "$work"
        say "fuzzers: fuzz_$target for $FUZZ_SECONDS s"
        # New inputs go to the scratch corpus; the committed one stays as
        # it is. Crashes land in the scratch folder too.
        if ! (cd "$work" && "../../fuzz/fuzz_$target" -max_total_time="$FUZZ_SECONDS" -max_len="$FUZZ_MAX_LEN" \
            -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$PWD/" . "$OLDPWD/fuzz/corpus/$target") \
            >"$log" 2>&1; then
            tail -n 60 "$log"
            say "fuzzers: fuzz_$target FAILED; the input is in $work (see docs/fuzzing.md)"
            return 1
        fi
        local runs
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        summary+=("fuzz_$target: $runs executions")
    done
    for line in "${summary[@]}"; do
        say "fuzzers: $line in $FUZZ_SECONDS s"
    done
}

source .ci/packages.sh
install_missing g++-arm-linux-gnueabihf qemu-user googletest clang
install_sanitizer_runtime
arm_suite
arm_plugin_alone
fuzzers
say "all passed"
