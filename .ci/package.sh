#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package, as a box builder meets it, called by .ci/run after
# the release build (build-release/, the `release` preset, prefix /usr):
#   1. cpack builds the package, which must hold the files listed below;
#   2. dpkg installs it on this machine;
#   3. the installed vbhost plays the installed demo scenario on the
#      installed simulator and plug-in, with its default paths;
#   4. a tiny consumer builds against the installed headers, once with
#      `pkg-config --cflags videobackend` and once with
#      find_package(videobackend), and asks the installed plug-in a question
#      (at VIDEOBACKEND_LOG_LEVEL=error: not one line);
#   5. the package is removed again if it was not installed before.
# Needs root (dpkg); installs pkg-config and dpkg-dev when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
readonly ROOT="$PWD"
readonly BUILD=build-release
readonly WORK="$ROOT/$BUILD/package-check"

say() { echo "package: $*"; }

if ((EUID != 0)); then
    say "dpkg needs root: run as root (or: su -c '.ci/package.sh')"
    exit 1
fi
for tool in pkg-config:pkg-config dpkg-shlibdeps:dpkg-dev; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${tool#*:}" >/dev/null
    fi
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")
if [[ "$prefix" != /usr ]]; then
    say "$BUILD is configured for $prefix; the package is built from the release preset (/usr)"
    exit 1
fi

rm -rf "$WORK"
mkdir -p "$WORK"
say "cpack: videobackend $version"
cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK" >/dev/null
deb=$(ls "$WORK"/videobackend_"$version"_*.deb)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
plugindir=/usr/lib/$multiarch/videobackend
contents=$(dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }')
for file in "$plugindir/libvideobackend.so" "$plugindir/libvornsim.so" /usr/bin/vbhost /usr/bin/vornconform \
    /usr/include/videobackend/ovb_backend.h /usr/include/videobackend/vornstbapi.h \
    /usr/include/videobackend/vornsim.h "/usr/lib/$multiarch/pkgconfig/videobackend.pc" \
    "/usr/lib/$multiarch/cmake/videobackend/videobackendConfig.cmake" \
    /usr/share/videobackend/scenarios/demo.vbs /usr/share/doc/videobackend/LICENSE \
    /usr/share/doc/videobackend/README.md /usr/share/doc/videobackend/docs/architecture.md; do
    if ! grep -qxF "$file" <<<"$contents"; then
        say "$(basename "$deb") lacks $file"
        exit 1
    fi
done
say "$(basename "$deb"): $(wc -l <<<"$contents") entries, depends on: $(dpkg-deb -f "$deb" Depends)"

was_installed=0
if dpkg-query -W -f='${Status}' videobackend 2>/dev/null | grep -q 'install ok installed'; then
    was_installed=1
fi
remove_package() {
    if ((was_installed == 0)); then
        dpkg -r videobackend >/dev/null
    fi
}
trap remove_package EXIT
dpkg -i "$deb" >/dev/null
say "installed; the installed vbhost plays the installed demo"

log="$WORK/vbhost.log"
(cd "$WORK" && vbhost --speedup 10 --log "$log" run /usr/share/videobackend/scenarios/demo.vbs) >"$WORK/demo.out"
expected="vbhost: player library $plugindir/libvornsim.so (simulator), plug-in $plugindir/libvideobackend.so"
if [[ "$(head -n 1 "$WORK/demo.out")" != "$expected" ]]; then
    say "the installed vbhost did not load the installed libraries: $(head -n 1 "$WORK/demo.out")"
    exit 1
fi
grep -q '^\[DEBUG\] int VideoInitialize' "$log"
say "$(tail -n 1 "$WORK/demo.out")"
[[ "$(vbhost --version)" == "vbhost $version" ]]
say "vbhost --version: vbhost $version"

say "consumer with pkg-config --cflags videobackend"
[[ "$(pkg-config --modversion videobackend)" == "$version" ]]
[[ "$(pkg-config --variable=plugindir videobackend)" == "$plugindir" ]]
# shellcheck disable=SC2046
cc $(pkg-config --cflags videobackend) -DVB_PLUGINDIR="\"$(pkg-config --variable=plugindir videobackend)\"" \
    -o "$WORK/consumer-pkg-config" .ci/consumer/consumer.c -ldl
# The plug-in's [INFO] and [DEBUG] lines of the question stay away.
VIDEOBACKEND_LOG_LEVEL=error "$WORK/consumer-pkg-config" 2>"$WORK/consumer.err"
if [[ -s "$WORK/consumer.err" ]]; then
    say "VIDEOBACKEND_LOG_LEVEL=error let lines through:"
    cat "$WORK/consumer.err"
    exit 1
fi

say "consumer with find_package(videobackend)"
cmake -S .ci/consumer -B "$WORK/consumer-cmake" >/dev/null
cmake --build "$WORK/consumer-cmake" >/dev/null
"$WORK/consumer-cmake/consumer"
say "passed"
