#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the commands that README.md and docs/ show, as written, and fails
# when one fails or when its document no longer shows it word for word.
#
# Where each runs:
#   - in a fresh clone of this checkout (build-docs/clone), in the order a
#     reader meets them: the README's set-up is CI's first stage, then the
#     main command, the single clip, the log settings, vbhost's failing
#     play, the box presets and a staged installation;
#   - at the top of this checkout, after .ci/run's earlier stages built
#     `build`, `build-release`, `build-tsan` and `build-fuzz` (so run this
#     from .ci/run, or after those builds): the commands that need them,
#     which then rebuild nothing.
# The fuzzing runs of hours run for 5 seconds (-max_total_time replaced),
# with a scratch folder as HOME. Not run: what is shown for the box itself
# (vbhost on the box's player library), and the lines about a crash file,
# which need one. The README's test command is CI's second stage; of the
# commands named inline in the text, those of the code blocks are run.
# VB_JOBS is not used: the commands say -j2 where they say anything.
set -uo pipefail
cd "$(dirname "$0")/.."
readonly ROOT="$PWD"
readonly WORK="$ROOT/build-docs"
readonly CLONE="$WORK/clone"

say() { echo "docs: $*"; }
fail() {
    say "$*"
    exit 1
}

count=0

# documented FILE DIR STATUS [REWRITE]: reads a command from standard
# input; FILE must show each of its lines. Runs it with bash in DIR (with
# REWRITE, a sed expression, applied first); it must exit with STATUS. The
# output goes to a log, shown when the command fails.
documented() {
    local file="$1" dir="$2" expected="$3" rewrite="${4:-}"
    local command line
    command=$(cat)
    while IFS= read -r line; do
        grep -qF -- "$line" "$ROOT/$file" || fail "$file no longer shows: $line"
    done <<<"$command"
    if [[ -n "$rewrite" ]]; then
        command=$(sed "$rewrite" <<<"$command")
    fi
    count=$((count + 1))
    local log="$WORK/command-$count.log"
    say "$file: $(head -n 1 <<<"$command")"
    local status=0
    (cd "$dir" && HOME="$WORK/home" bash -c "set -e; $command") >"$log" 2>&1 || status=$?
    if ((status != expected)); then
        tail -n 40 "$log"
        fail "$file: exit status $status, expected $expected (log: $log)"
    fi
    LAST_LOG="$log"
}

rm -rf "$WORK"
mkdir -p "$WORK/home"
git clone -q "$ROOT" "$CLONE"

documented README.md "$CLONE" 0 <<'COMMAND'
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug && cmake --build build -j2 --target videobackend vornsim vbhost && build/tools/vbhost/vbhost --log build/videobackend.log run tools/scenarios/demo.vbs
COMMAND
grep -qE 'line [0-9]+: destroy first -> 0: ok' "$LAST_LOG" || fail "the demo did not reach its last line"
[[ ! -e "$CLONE/build/tests/support/support_tests" ]] || fail "the main command built the tests"

documented README.md "$CLONE" 0 <<'COMMAND'
build/tools/vbhost/vbhost --quiet play 'sim://clip?duration=5'
COMMAND

documented README.md "$CLONE" 0 <<'COMMAND'
VIDEOBACKEND_LOG_LEVEL=info VIDEOBACKEND_LOG_FILE=build/videobackend-info.log build/tools/vbhost/vbhost play 'sim://clip?duration=5'
COMMAND
grep -q '^\[INFO\] ' "$CLONE/build/videobackend-info.log" || fail "no [INFO] line in the log file"
! grep -qv '^\[\(INFO\|ERROR\)\] ' "$CLONE/build/videobackend-info.log" || fail "lines below info in the log file"

documented docs/vbhost.md "$CLONE" 1 <<'COMMAND'
build/tools/vbhost/vbhost --quiet play 'sim://clip?fail=open'
COMMAND
grep -qF "vbhost: play sim://clip?fail=open: waiting for the playback end: playback ended, but the player reported 'error media open failed'" \
    "$LAST_LOG" || fail "vbhost's failing play says something else"

documented README.md "$CLONE" 0 <<'COMMAND'
cmake --preset box && cmake --build --preset box
COMMAND
documented README.md "$CLONE" 0 <<'COMMAND'
cmake --preset box-arm && cmake --build --preset box-arm
COMMAND
documented README.md "$CLONE" 0 <<'COMMAND'
DESTDIR=$PWD/stage cmake --install build-box
COMMAND
[[ -f "$CLONE/stage/usr/lib/videobackend/libvideobackend.so" ]] || fail "the box preset did not install for /usr/lib/videobackend"
[[ ! -e "$CLONE/build-box/tools" ]] || fail "the box preset built the tools"
# The soname that the README gives is the plug-in's.
soname=$(sed -n 's/.*its soname is the file.s own name, `\([^`]*\)`.*/\1/p' README.md)
[[ -n "$soname" ]] || fail "README.md no longer gives the plug-in's soname"
readelf -dW "$CLONE/build-box/libvideobackend.so" | grep -qF "(SONAME)             Library soname: [$soname]" ||
    fail "README.md gives the soname $soname, readelf: $(readelf -dW "$CLONE/build-box/libvideobackend.so" | grep SONAME)"
say "README.md: the soname $soname is the plug-in's"

# At the top of this checkout, with CI's builds.
# The GStreamer player's packages (installed by CI's first stage already),
# and a clip that the README's tests made played to its end on it.
documented README.md "$ROOT" 0 <<'COMMAND'
apt-get install -y libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libx11-dev \
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-gl gstreamer1.0-tools \
    libgl1-mesa-dri xvfb imagemagick
COMMAND
documented docs/gstreamer.md "$ROOT" 0 <<'COMMAND'
apt-get install -y libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libx11-dev \
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-gl gstreamer1.0-tools \
    libgl1-mesa-dri xvfb imagemagick
COMMAND
documented README.md "$ROOT" 0 <<'COMMAND'
build/tools/vbhost/vbhost --player-lib build/tools/gst/libvorngst.so play file://$PWD/build/tests/gst/media/clip.webm
COMMAND
grep -q 'playback ended' "$LAST_LOG" || fail "the GStreamer player did not play the clip to its end"
documented docs/gstreamer.md "$ROOT" 0 "s|file:///path/clip.webm|file://$ROOT/build/tests/gst/media/clip.ogg|" <<'COMMAND'
build/tools/vbhost/vbhost --player-lib build/tools/gst/libvorngst.so play file:///path/clip.webm
COMMAND
documented docs/performance.md "$ROOT" 0 "s/\[ROUNDS\]/3/" <<'COMMAND'
bench/gst.sh [ROUNDS]        # default 15 rounds; about 25 s at 20
COMMAND
documented README.md "$CLONE" 0 <<'COMMAND'
dpkg-buildpackage -b --no-sign -J2 && lintian --pedantic ../videobackend_*.changes
COMMAND
! grep -q '^[EW]: ' "$LAST_LOG" || fail "lintian found errors or warnings"
documented docs/performance.md "$ROOT" 0 <<'COMMAND'
ctest --test-dir build -R '^alloc'
COMMAND
documented docs/vbhost.md "$ROOT" 0 <<'COMMAND'
ctest --test-dir build -L scenario
COMMAND
documented docs/faults.md "$ROOT" 0 <<'COMMAND'
cmake --preset tsan && cmake --build --preset tsan && ctest --preset tsan -R Reinitialize
COMMAND
documented docs/performance.md "$ROOT" 0 <<'COMMAND'
bench/run.sh
COMMAND
documented docs/performance.md "$ROOT" 0 <<'COMMAND'
bench/run.sh --benchmark_filter='^Line'                      # the line kinds only
COMMAND
# The example's folder may hold an earlier run's build of another clone.
rm -rf /tmp/bb
documented docs/performance.md "$ROOT" 0 <<'COMMAND'
VB_BENCH_BUILD_DIR=/tmp/bb bench/run.sh --benchmark_filter=Adapter   # another build folder
COMMAND
# Two seconds of each polling rate instead of a minute.
documented docs/performance.md "$ROOT" 0 's/--arm$/--arm 2/' <<'COMMAND'
bench/figures.sh --arm
COMMAND
documented docs/fuzzing.md "$ROOT" 0 <<'COMMAND'
cmake --preset fuzz && cmake --build --preset fuzz -j2
COMMAND
readonly SHORT='s/-max_total_time=[0-9]*/-max_total_time=5/'
documented docs/fuzzing.md "$ROOT" 0 "$SHORT" <<'COMMAND'
repo=$PWD && mkdir -p ~/fuzz/command_sequence && cd ~/fuzz/command_sequence
"$repo"/build-fuzz/fuzz/fuzz_command_sequence -max_total_time=14400 -max_len=1024 \
    -close_fd_mask=2 -print_final_stats=1 -jobs=2 -workers=2 \
    . "$repo"/fuzz/corpus/command_sequence
COMMAND
documented docs/fuzzing.md "$ROOT" 0 "$SHORT" <<'COMMAND'
repo=$PWD
for target in can_play_type new_arguments display_rect command_sequence abi_surface request_sequence script_parser log_reader sim_url report_writers; do
    mkdir -p ~/fuzz/$target
    (cd ~/fuzz/$target && "$repo"/build-fuzz/fuzz/fuzz_$target -max_total_time=7200 \
        -close_fd_mask=2 -jobs=2 -workers=2 . "$repo"/fuzz/corpus/$target)
done
COMMAND
# The merge adds to the committed corpus; what it adds here is taken out
# again, so that this checkout stays as it was.
corpus_before=$(ls fuzz/corpus/command_sequence)
documented docs/fuzzing.md "$ROOT" 0 <<'COMMAND'
build-fuzz/fuzz/fuzz_command_sequence -merge=1 fuzz/corpus/command_sequence ~/fuzz/command_sequence
COMMAND
comm -13 <(echo "$corpus_before") <(ls fuzz/corpus/command_sequence) | sed 's|^|fuzz/corpus/command_sequence/|' |
    xargs -r rm -f
# The README's install table against what `cmake --install` puts under a
# prefix: the README's build (every tool; LIBDIR is lib) and the release
# preset's (prefix /usr: LIBDIR is the multiarch folder on Debian). Each
# folder of the table holds the files that its row names, and every
# installed file lies in a folder of the table, each header, library and
# pkg-config file named in it.
check_install_table() {
    local stage="$WORK/installed" prefix=/usr/local libdir=lib
    rm -rf "$stage"
    DESTDIR="$stage" cmake --install build >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; fail "cmake --install build failed"; }
    local rows where what folders=() given=() name
    rows=$(sed -n '/^| Where | What |$/,/^$/p' README.md | sed '1,2d;/^$/d')
    [[ -n "$rows" ]] || fail "README.md has no install table"
    while IFS='|' read -r _ where what _; do
        where=$(sed 's/^ *`\(.*\)` *$/\1/' <<<"$where")
        given+=("$where")
        where=${where/#LIBDIR/$libdir}
        folders+=("${where%/}")
        [[ -e "$stage$prefix/$where" ]] || fail "README.md's install table: no $where in an installation"
        for name in $(grep -o '`[^` ]*\.\(so\|h\|def\|pc\|vbs\|md\|1\|7\)`\|`LICENSE`\|`docs/`' <<<"$what" | tr -d '`'); do
            [[ -n "$(find "$stage$prefix/$where" -path "*/${name%/}" -print -quit)" ]] ||
                fail "README.md's install table: $where holds no $name"
        done
    done <<<"$rows"
    local file found folder
    while IFS= read -r file; do
        found=0
        for folder in "${folders[@]}"; do
            [[ "$file" == "$folder"/* ]] && found=1
        done
        ((found)) || fail "cmake --install puts $file, in no folder of README.md's install table"
        if [[ "$file" =~ \.(h|def|so|pc)$ ]] && ! grep -qF "\`$(basename "$file")\`" <<<"$rows"; then
            fail "README.md's install table does not name $file"
        fi
    done < <(cd "$stage$prefix" && find . -type f | sed 's|^\./||')
    rm -rf "$stage"
    DESTDIR="$stage" cmake --install build-release >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; fail "cmake --install build-release failed"; }
    local multiarch
    multiarch=$(gcc -print-multiarch)
    for where in "${given[@]}"; do
        if [[ "$where" == lib/* && ! -e "$stage/usr/$where" && -e "$stage/usr/lib/$multiarch/${where#lib/}" ]]; then
            fail "README.md's install table gives $where, which the prefix /usr puts in lib/$multiarch/"
        fi
    done
    [[ -f "$stage/usr/lib/$multiarch/pkgconfig/videobackend.pc" ]] ||
        fail "the release preset does not install videobackend.pc into lib/$multiarch/pkgconfig"
    say "README.md's install table: ${#folders[@]} folders, as cmake --install fills them"
}
check_install_table

say "$count documented commands passed"
