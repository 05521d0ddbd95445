#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The hardening part of CI, called by .ci/run from the repository's root:
# each libFuzzer target for a bounded time, from its seed corpus. (The
# suite on every box architecture under qemu, and the plug-in alone built
# for each, are .ci/architectures.sh.) It installs what it needs with
# apt-get, only when missing (as root).
#
# Knobs (environment): VB_JOBS (build jobs, 2), VB_FUZZ_SECONDS (per
# target, 15), VB_FUZZ_MAX_LEN (512).
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${VB_JOBS:-2}
FUZZ_SECONDS=${VB_FUZZ_SECONDS:-15}
FUZZ_MAX_LEN=${VB_FUZZ_MAX_LEN:-512}
# The build is the preset fuzz (CMakePresets.json).
FUZZ_BUILD=build-fuzz
FUZZ_TARGETS="can_play_type new_arguments display_rect command_sequence abi_surface request_sequence script_parser log_reader sim_url report_writers"

say() { echo "hardening: $*"; }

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
install_missing clang
install_sanitizer_runtime
fuzzers
say "all passed"
