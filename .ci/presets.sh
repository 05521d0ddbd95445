#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every build preset of CMakePresets.json, as `cmake --list-presets=build`
# names them (a preset added to the file joins by itself): configured and
# built in its own folder, skipped only when this machine lacks the
# preset's compiler. Each must build with Ninja, which uses all cores
# unless `-j` says otherwise, in a folder no other preset and no command
# of README.md or docs/ (`-B FOLDER`) uses. Called by .ci/run after the
# stages that build most presets already, so that only the others are
# built here; VB_JOBS build jobs (2).
set -euo pipefail
cd "$(dirname "$0")/.."
readonly ROOT="$PWD"
readonly JOBS=${VB_JOBS:-2}
readonly LOGS="$ROOT/build-presets"

say() { echo "presets: $*"; }
fail() {
    say "$*"
    exit 1
}

# cache_value FOLDER NAME: a variable of a configured folder's cache.
cache_value() {
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# The folders that documented commands configure with -B.
documented_folders() {
    grep -ho -- '-B [^ ]*' README.md docs/*.md | awk '{ print $2 }' | sort -u
}

# configure_preset BUILD_PRESET: the configure preset that it builds.
configure_preset() {
    cmake -DPRESET="$1" -P .ci/configure-preset-of.cmake
}

mkdir -p "$LOGS"
mapfile -t presets < <(cmake --list-presets=build | sed -n 's/^ *"\([^"]*\)".*/\1/p')
((${#presets[@]} > 0)) || fail "cmake --list-presets=build names no preset"
declare -A folder_of=()
mapfile -t documented < <(documented_folders)
built=0 skipped=()
for preset in "${presets[@]}"; do
    log="$LOGS/$preset.log"
    configure=$(configure_preset "$preset")
    [[ -n "$configure" ]] || fail "$preset: no configurePreset in CMakePresets.json"
    if ! cmake --preset "$configure" >"$log" 2>&1; then
        if grep -q 'was not found in the PATH\|could not be found' "$log" &&
            grep -q 'CMAKE_[A-Z]*_COMPILER' "$log"; then
            skipped+=("$preset")
            say "$preset: skipped, its compiler is not on this machine ($(grep -o 'CMAKE_[A-Z]*_COMPILER[^.]*' "$log" | head -n 1))"
            continue
        fi
        tail -n 30 "$log"
        fail "$preset: does not configure (log: $log)"
    fi
    folder=$(sed -n 's/^-- Build files have been written to: //p' "$log")
    [[ -n "$folder" && -f "$folder/CMakeCache.txt" ]] || fail "$preset: no build folder in $log"
    for other in "${!folder_of[@]}"; do
        [[ "$other" == "$configure" || "${folder_of[$other]}" != "$folder" ]] || fail "$configure and $other share $folder"
    done
    folder_of[$configure]=$folder
    relative=${folder#"$ROOT"/}
    for path in "${documented[@]}"; do
        [[ "$path" != "$relative" ]] || fail "$preset builds in $relative, which a documented command configures too"
    done
    generator=$(cache_value "$folder" CMAKE_GENERATOR)
    [[ "$generator" == Ninja* ]] || fail "$preset: generator $generator, which builds on one core unless told"
    start=$SECONDS
    cmake --build --preset "$preset" -j"$JOBS" >>"$log" 2>&1 || { tail -n 30 "$log"; fail "$preset: does not build (log: $log)"; }
    say "$preset: configured and built in $relative ($((SECONDS - start)) s)"
    built=$((built + 1))
done
say "$built presets built${skipped[*]:+, skipped for want of a compiler: ${skipped[*]}}"
