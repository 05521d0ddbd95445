#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages, as a distribution's review and a box builder meet
# them, called by .ci/run:
#   1. dpkg-buildpackage builds them from debian/ in a fresh copy of the
#      sources (build-deb/src): videobackend, videobackend-dev,
#      videobackend-tools, videobackend-gstreamer and their -dbgsym
#      packages, building nothing but what they ship;
#   2. lintian --pedantic on them: any error or warning fails;
#   3. every binary is stripped and hardened (relro, bind-now, stack
#      protector; lintian's hardening tags cover the fortified calls), its
#      debug information in a -dbgsym package;
#   4. each package alone, with only the one it depends on: dpkg -i, a
#      check that it works, dpkg -r, and nothing of it left behind;
#   5. all four together: the installed vbhost plays the installed demo on
#      the installed simulator and plug-in, vornconform checks the
#      simulator, vbhost plays a clip on the GStreamer player, and a tiny
#      consumer builds against the installed headers (with pkg-config and
#      with find_package) and asks the installed plug-in a question, at
#      VIDEOBACKEND_LOG_LEVEL=error: not one line.
# Needs root (dpkg); installs what it needs when it is missing; refuses to
# run when a videobackend package is installed already. VB_JOBS build
# jobs (2).
set -euo pipefail
cd "$(dirname "$0")/.."
readonly ROOT="$PWD"
readonly WORK="$ROOT/build-deb"
readonly JOBS=${VB_JOBS:-2}
readonly PACKAGES=(videobackend videobackend-dev videobackend-tools videobackend-gstreamer)
source .ci/packages.sh
source .ci/sources.sh

say() { echo "package: $*"; }
fail() {
    say "$*"
    exit 1
}

if ((EUID != 0)); then
    fail "dpkg needs root: run as root (or: su -c '.ci/package.sh')"
fi
install_missing dpkg-dev debhelper help2man lintian pkg-config
for package in "${PACKAGES[@]}"; do
    if [[ -z "$(missing_packages "$package")" ]]; then
        fail "$package is installed on this machine; remove it first (dpkg -r ${PACKAGES[*]})"
    fi
done

version=$(sed -n 's/^project(videobackend VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
[[ "$changelog_version" == "$version" ]] ||
    fail "debian/changelog is at $changelog_version, the project at $version: add a changelog entry"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
readonly PLUGINDIR=/usr/lib/$multiarch/videobackend

deb() { echo "$WORK/$1_${version}_$arch.deb"; }

# What a failed check left installed goes again.
remove_ours() {
    local installed
    mapfile -t installed < <(printf '%s\n' "${PACKAGES[@]}" | grep -vxFf <(missing_packages "${PACKAGES[@]}"))
    if ((${#installed[@]} > 0)); then
        dpkg -r "${installed[@]}" >/dev/null
    fi
}
trap remove_ours EXIT

build_packages() {
    rm -rf "$WORK"
    fresh_sources "$WORK/src"
    say "dpkg-buildpackage: videobackend $version ($arch)"
    (cd "$WORK/src" && dpkg-buildpackage -b --no-sign -J"$JOBS") >"$WORK/build.log" 2>&1 ||
        { tail -n 40 "$WORK/build.log"; fail "dpkg-buildpackage failed (log: $WORK/build.log)"; }
    if grep -q 'Building CXX object \(tests\|fuzz\|bench\)/' "$WORK/build.log"; then
        fail "the package's build built tests, fuzzers or benchmarks"
    fi
    local package
    for package in "${PACKAGES[@]}"; do
        [[ -f "$(deb "$package")" ]] || fail "no $(basename "$(deb "$package")")"
        [[ -f "$(deb "$package-dbgsym")" ]] || [[ "$package" == videobackend-dev ]] ||
            fail "no debug symbols package for $package"
    done
}

run_lintian() {
    local report="$WORK/lintian.txt"
    # lintian says so when it runs as root, on standard error.
    lintian --pedantic --display-info "$WORK/videobackend_${version}_$arch.changes" >"$report" 2>/dev/null || true
    cat "$report"
    if grep -q '^[EW]: ' "$report"; then
        fail "lintian --pedantic: $(grep -c '^E: ' "$report") errors, $(grep -c '^W: ' "$report") warnings"
    fi
    say "lintian --pedantic: 0 errors, 0 warnings, $(grep -c '^[IPX]: ' "$report" || true) other lines"
}

# check_binaries: every ELF file of the packages hardened, stripped, and
# its build id's debug file in a -dbgsym package.
check_binaries() {
    local unpacked="$WORK/unpacked"
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    local file
    for file in "$WORK"/*.deb; do
        dpkg-deb -x "$file" "$unpacked"
    done
    local count=0
    for package in "${PACKAGES[@]}"; do
        while IFS= read -r file; do
            if [[ ! -f "$unpacked$file" ]] || ! file -b "$unpacked$file" | grep -q '^ELF'; then
                continue
            fi
            check_binary "$unpacked" "$file"
            count=$((count + 1))
        done < <(dpkg-deb -c "$(deb "$package")" | awk '{ print substr($6, 2) }')
    done
    ((count >= 5)) || fail "$count binaries in the packages, not the plug-in, simulator, GStreamer player, vbhost and vornconform"
    say "$count binaries: stripped, relro, bind-now, stack protector; debug symbols in -dbgsym"
}

check_binary() {
    local unpacked="$1" file="$2" path="$1$2"
    local headers dynamic symbols
    headers=$(readelf -lW "$path")
    dynamic=$(readelf -dW "$path")
    symbols=$(readelf --dyn-syms -W "$path")
    grep -q 'GNU_RELRO' <<<"$headers" || fail "$file: no relro"
    grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "$file: no bind-now"
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$file: no stack protector"
    ! readelf -SW "$path" | grep -q '\.symtab\|\.debug_' || fail "$file: not stripped"
    local id
    id=$(readelf -nW "$path" | sed -n 's/.*Build ID: *//p')
    [[ -f "$unpacked/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ]] || fail "$file: no debug file for build id $id"
}

# The paths of a package that exist before it is installed stay after its
# removal (folders such as /usr/lib); all others must go with it.
paths_of() {
    dpkg-deb -c "$(deb "$1")" | awk '{ print substr($6, 2) }' | sed 's|/$||' | grep .
}

# alone PACKAGE [PREREQUISITE]: installs PACKAGE (after PREREQUISITE),
# runs check_PACKAGE, removes both and checks that nothing is left.
alone() {
    local package="$1" prerequisites=("${@:2}") installed=("${@:2}" "$1")
    local before="$WORK/before-$package"
    local name path
    for name in "${installed[@]}"; do
        while IFS= read -r path; do
            if [[ -e "$path" ]]; then
                echo "$path"
            fi
        done < <(paths_of "$name")
    done | sort -u >"$before"
    for name in "${installed[@]}"; do
        dpkg -i "$(deb "$name")" >"$WORK/dpkg-$name.log" 2>&1 ||
            { cat "$WORK/dpkg-$name.log"; fail "dpkg -i $name failed"; }
    done
    "check_${package//-/_}"
    for ((index = ${#installed[@]} - 1; index >= 0; --index)); do
        dpkg -r "${installed[index]}" >/dev/null
    done
    for name in "${installed[@]}"; do
        [[ -n "$(missing_packages "$name")" ]] || fail "dpkg -r did not remove $name"
        while IFS= read -r path; do
            if [[ -e "$path" ]] && ! grep -qxF "$path" "$before"; then
                fail "dpkg -r $name left $path behind"
            fi
        done < <(paths_of "$name")
    done
    say "$package${prerequisites:+ (with ${prerequisites[*]})}: installed, works, removed, nothing left"
}

# The plug-in alone exports the four functions and needs nothing but the
# C and C++ runtimes and the player library's functions.
check_videobackend() {
    local plugin=$PLUGINDIR/libvideobackend.so
    local exports
    exports=$(readelf --dyn-syms -W "$plugin" | awk '$7 != "UND" && $4 == "FUNC" { print $8 }' | sort | tr '\n' ' ')
    [[ "$exports" == "VideoCanPlayType VideoCanPlayUrl VideoInitialize VideoShutdown " ]] ||
        fail "the plug-in exports: $exports"
    local unresolved
    unresolved=$(ldd -r "$plugin" 2>&1 | grep -E 'not found|undefined symbol' | grep -v 'undefined symbol: vornstbapi_' || true)
    [[ -z "$unresolved" ]] || fail "the plug-in needs more than the player library: $unresolved"
}

check_videobackend_dev() {
    [[ "$(pkg-config --modversion videobackend)" == "$version" ]] || fail "pkg-config: $(pkg-config --modversion videobackend)"
    [[ "$(pkg-config --variable=plugindir videobackend)" == "$PLUGINDIR" ]] || fail "pkg-config: another plugindir"
    # shellcheck disable=SC2046
    cc $(pkg-config --cflags videobackend) -DVB_PLUGINDIR="\"$(pkg-config --variable=plugindir videobackend)\"" \
        -o "$WORK/consumer-pkg-config" .ci/consumer/consumer.c -ldl || fail "the consumer does not build with pkg-config"
    rm -rf "$WORK/consumer-cmake"
    cmake -S .ci/consumer -B "$WORK/consumer-cmake" >/dev/null || fail "find_package(videobackend) failed"
    cmake --build "$WORK/consumer-cmake" >/dev/null || fail "the consumer does not build with find_package"
}

check_videobackend_gstreamer() {
    local unresolved
    unresolved=$(ldd -r "$PLUGINDIR/libvorngst.so" 2>&1 | grep -E 'not found|undefined symbol' || true)
    [[ -z "$unresolved" ]] || fail "the GStreamer player library does not load: $unresolved"
    man -w vorngst >/dev/null || fail "no manual page vorngst(7)"
}

check_videobackend_tools() {
    local log="$WORK/vbhost.log" out="$WORK/demo.out"
    (cd "$WORK" && vbhost --speedup 10 --log "$log" run /usr/share/videobackend/scenarios/demo.vbs) >"$out" ||
        { cat "$out"; fail "the installed vbhost did not play the installed demo"; }
    local expected="vbhost: player library $PLUGINDIR/libvornsim.so (simulator), plug-in $PLUGINDIR/libvideobackend.so"
    [[ "$(head -n 1 "$out")" == "$expected" ]] || fail "the installed vbhost loaded: $(head -n 1 "$out")"
    grep -q '^\[DEBUG\] int VideoInitialize' "$log" || fail "no plug-in line in $log"
    [[ "$(vbhost --version)" == "vbhost $version" ]] || fail "vbhost --version: $(vbhost --version)"
    vornconform --player-lib "$PLUGINDIR/libvornsim.so" >"$WORK/vornconform.out" 2>&1 ||
        { cat "$WORK/vornconform.out"; fail "vornconform failed on the installed simulator"; }
    local page
    for page in vbhost.1 vornconform.1 vornsim.7; do
        man -w "${page%.*}" >/dev/null || fail "no manual page $page"
    done
    say "vbhost: $(tail -n 1 "$out"); vornconform: $(tail -n 1 "$WORK/vornconform.out")"
}

# together: the four packages at once, the consumer run against the
# installed simulator and plug-in, and a clip played on the installed
# GStreamer player when GStreamer's tools can make one.
together() {
    local package
    for package in "${PACKAGES[@]}"; do
        dpkg -i "$(deb "$package")" >/dev/null
    done
    check_videobackend_dev
    # The plug-in's [INFO] and [DEBUG] lines of the question stay away.
    VIDEOBACKEND_LOG_LEVEL=error "$WORK/consumer-pkg-config" 2>"$WORK/consumer.err" >/dev/null ||
        fail "the consumer (pkg-config) failed"
    if [[ -s "$WORK/consumer.err" ]]; then
        cat "$WORK/consumer.err"
        fail "VIDEOBACKEND_LOG_LEVEL=error let lines through"
    fi
    "$WORK/consumer-cmake/consumer" >/dev/null 2>&1 || fail "the consumer (find_package) failed"
    if command -v gst-launch-1.0 >/dev/null; then
        local clip="$WORK/clip.ogg"
        gst-launch-1.0 -q videotestsrc num-buffers=20 ! video/x-raw,width=320,height=240,framerate=10/1 ! \
            theoraenc ! oggmux ! filesink location="$clip" >/dev/null
        VORNGST_VIDEO=none VORNGST_AUDIO=none vbhost --quiet --player-lib "$PLUGINDIR/libvorngst.so" \
            play "file://$clip" >"$WORK/gst.out" 2>&1 || { cat "$WORK/gst.out"; fail "vbhost did not play on the GStreamer player"; }
        say "the installed GStreamer player played a clip to its end"
    else
        say "no gst-launch-1.0: the GStreamer player was not played"
    fi
    dpkg -r "${PACKAGES[@]}" >/dev/null
    say "all four: installed together, the consumers ran, removed"
}

build_packages
run_lintian
check_binaries
alone videobackend
alone videobackend-dev
alone videobackend-gstreamer
alone videobackend-tools videobackend
together
say "passed"
