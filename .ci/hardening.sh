#!/usr/bin/env bash
# The hardening part of CI, called by .ci/run from the repository's root:
#   1. the whole suite cross-built for 32-bit ARM (hard float) and run
#      under qemu-arm, as it runs on the box;
#   2. the plug-in alone cross-built with the same toolchain file and no
#      test tool at all (BUILD_TESTING=OFF), as an integrator builds it;
#   3. each libFuzzer target for a bounded time, from its seed corpus.
# It installs what it needs with apt-get, only when missing.
#
# Knobs (environment): VB_JOBS (build jobs, 2), VB_FUZZ_SECONDS (per
# target, 15), VB_FUZZ_MAX_LEN (512), VB_ARM_CTEST_ARGS (more ctest
# arguments for the emulated run, none).
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${VB_JOBS:-2}
FUZZ_SECONDS=${VB_FUZZ_SECONDS:-15}
FUZZ_MAX_LEN=${VB_FUZZ_MAX_LEN:-512}
TOOLCHAIN=cmake/arm-linux-gnueabihf.cmake
ARM_BUILD=build-hardening-arm
ARM_PLUGIN_BUILD=build-hardening-arm-plugin
FUZZ_BUILD=build-hardening-fuzz
FUZZ_TARGETS="can_play_type new_arguments display_rect command_sequence abi_surface"

say() { echo "hardening: $*"; }

install_missing() {
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return
    fi
    say "installing ${missing[*]}"
    local sudo=()
    if ((EUID != 0)); then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

arm_suite() {
    say "32-bit ARM: cross-building the whole suite"
    cmake -S . -B "$ARM_BUILD" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$ARM_BUILD" -j"$JOBS" >/dev/null
    say "32-bit ARM: running the suite under qemu-arm"
    # shellcheck disable=SC2086
    ctest --test-dir "$ARM_BUILD" -j"$JOBS" --output-on-failure --timeout 600 ${VB_ARM_CTEST_ARGS:-}
}

arm_plugin_alone() {
    say "32-bit ARM: the plug-in alone, without any test tool"
    rm -rf "$ARM_PLUGIN_BUILD"
    cmake -S . -B "$ARM_PLUGIN_BUILD" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF -DVB_BUILD_TOOLS=OFF >/dev/null
    cmake --build "$ARM_PLUGIN_BUILD" -j"$JOBS" --target videobackend >/dev/null
    local attributes
    attributes=$(arm-linux-gnueabihf-readelf -h -A "$ARM_PLUGIN_BUILD/libvideobackend.so")
    grep -q 'Machine: *ARM' <<<"$attributes"
    grep -q 'Tag_ABI_VFP_args: VFP registers' <<<"$attributes"
    say "32-bit ARM: $ARM_PLUGIN_BUILD/libvideobackend.so built, hard-float calls"
}

fuzzers() {
    local sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
    say "fuzzers: building with clang, the plug-in instrumented"
    cmake -S . -B "$FUZZ_BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVB_BUILD_TOOLS=OFF -DVB_BUILD_FUZZERS=ON \
        -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
    cmake --build "$FUZZ_BUILD" -j"$JOBS" --target fuzzers >/dev/null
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

install_missing g++-arm-linux-gnueabihf qemu-user googletest clang libclang-rt-14-dev
arm_suite
arm_plugin_alone
fuzzers
say "all passed"
