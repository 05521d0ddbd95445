#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the examples in packaging/ as far as a machine without Yocto or
# Buildroot allows, each on a fresh copy of the sources and with the
# repository's ARM toolchain file standing in for the one that the build
# system writes:
#   - the files that each system reads are there and say what it expects
#     (the licence's checksum, a version naming a commit of this
#     repository, the external tree's name, the depends on lines);
#   - the Yocto recipe leaves configure, compile and install to the cmake
#     class: its EXTRA_OECMAKE and PACKAGECONFIG options, given as the
#     class gives them, build out of the source tree, and its FILES split
#     ships each installed file once, the plug-in alone in ${PN};
#   - the Buildroot package's CONF_OPTS, taken from its .mk for each
#     choice of its options, given as cmake-package gives them, build and
#     install the plug-in into the target and the headers into staging.
# Called by .ci/run from the repository's root; VB_JOBS build jobs (2).
set -euo pipefail
cd "$(dirname "$0")/.."
readonly ROOT="$PWD"
source .ci/sources.sh
readonly WORK="$ROOT/build-packaging"
readonly JOBS=${VB_JOBS:-2}
readonly TOOLCHAIN="$ROOT/cmake/arm-linux-gnueabihf.cmake"

# place_toolchain FILE: the ARM toolchain file where the build system keeps
# its own, with the file it includes beside it.
place_toolchain() {
    cp "$TOOLCHAIN" "$1"
    cp "$ROOT/cmake/cross-linux-gnu.cmake" "$(dirname "$1")/"
}
readonly RECIPE=packaging/yocto/videobackend_git.bb
readonly EXTERNAL=packaging/buildroot
readonly PACKAGE=$EXTERNAL/package/videobackend

say() { echo "packaging: $*"; }
fail() {
    say "$*"
    exit 1
}

is_arm() {
    arm-linux-gnueabihf-readelf -h "$1" | grep -q 'Machine: *ARM'
}

is_commit() {
    [[ "$1" =~ ^[0-9a-f]{40}$ ]] && git cat-file -e "$1^{commit}" 2>/dev/null
}

project_version() {
    sed -n 's/^project(videobackend VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt
}

# recipe_value NAME: a variable's value as the recipe assigns it with =,
# continued lines joined.
recipe_value() {
    sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$RECIPE" | sed -n "s/^$1 = \"\\(.*\\)\"\$/\\1/p" | tr -s ' '
}

# packageconfig_args FEATURES...: what the class passes for PACKAGECONFIG,
# each feature's first field when set, its second when not.
packageconfig_args() {
    local line name fields
    while IFS= read -r line; do
        name=$(sed -n 's/^PACKAGECONFIG\[\([a-z0-9-]*\)\] = .*/\1/p' <<<"$line")
        fields=$(sed -n 's/^PACKAGECONFIG\[[a-z0-9-]*\] = "\(.*\)"$/\1/p' <<<"$line")
        if [[ " $* " == *" $name "* ]]; then
            cut -d, -f1 <<<"$fields"
        else
            cut -d, -f2 <<<"$fields"
        fi
    done < <(grep '^PACKAGECONFIG\[' "$RECIPE")
}

yocto_files() {
    local checksum
    checksum=$(recipe_value LIC_FILES_CHKSUM)
    [[ "$checksum" == "file://LICENSE;md5=$(md5sum LICENSE | cut -d' ' -f1)" ]] ||
        fail "$RECIPE: LIC_FILES_CHKSUM $checksum does not match LICENSE"
    [[ "$(recipe_value PV)" == "$(project_version)+git\${SRCPV}" ]] ||
        fail "$RECIPE: PV is $(recipe_value PV), not $(project_version)+git\${SRCPV}"
    is_commit "$(recipe_value SRCREV)" || fail "$RECIPE: SRCREV $(recipe_value SRCREV) is no commit of this repository"
    grep -q '^inherit cmake$' "$RECIPE" || fail "$RECIPE: does not inherit cmake"
    ! grep -Eq '^(do_configure|do_compile|do_install)\(\)' "$RECIPE" ||
        fail "$RECIPE: replaces a task of the cmake class"
    [[ -z "$(recipe_value B)" ]] || fail "$RECIPE: sets B; the class's own is out of the source tree"
    [[ -n "$(recipe_value EXTRA_OECMAKE)" ]] || fail "$RECIPE: no EXTRA_OECMAKE"
    compgen -G "packaging/yocto/videobackend_*.bbappend" >/dev/null || fail "no example .bbappend"
}

# yocto_package FILE PACKAGE: the package of the recipe's split that ships
# FILE, in the order of PACKAGES (the recipe's first, then the defaults).
yocto_package() {
    local file="$1" package pattern
    for package in '${PN}-tools' '${PN}-gstreamer' '${PN}-dev' '${PN}-doc' '${PN}'; do
        local files
        if [[ "$package" == '${PN}-doc' ]]; then
            files='${docdir} ${mandir}'
        else
            files=$(recipe_value "FILES:$package")
        fi
        for pattern in $(docdir=/usr/share/doc mandir=/usr/share/man bindir=/usr/bin libdir=/usr/lib \
            includedir=/usr/include datadir=/usr/share eval echo "\"$files\""); do
            if [[ "$file" == "$pattern" || "$file" == "$pattern"/* ]]; then
                echo "$package"
                return
            fi
        done
    done
}

# yocto_build FEATURES...: the class's configure, compile and install with
# PACKAGECONFIG = FEATURES.
yocto_build() {
    local name=${*:-default}
    local WORKDIR="$WORK/yocto-${name// /-}"
    local S="$WORKDIR/git" B="$WORKDIR/build" D="$WORKDIR/image"
    rm -rf "$WORKDIR"
    fresh_sources "$S"
    place_toolchain "$WORKDIR/toolchain.cmake"
    local options
    # shellcheck disable=SC2046
    read -ra options <<<"$(recipe_value EXTRA_OECMAKE) $(packageconfig_args "$@" | tr '\n' ' ')"
    say "yocto: PACKAGECONFIG \"$*\": ${options[*]}"
    {
        cmake -S "$S" -B "$B" -DCMAKE_TOOLCHAIN_FILE="$WORKDIR/toolchain.cmake" -DCMAKE_INSTALL_PREFIX=/usr \
            -DCMAKE_INSTALL_LIBDIR=lib "${options[@]}" &&
            cmake --build "$B" -j"$JOBS" && DESTDIR="$D" cmake --install "$B"
    } >"$WORKDIR/build.log" 2>&1 || { tail -n 30 "$WORKDIR/build.log"; fail "yocto: the build failed"; }
    [[ ! -e "$S/CMakeCache.txt" ]] || fail "yocto: the build wrote into the source tree"
    local file package main=()
    while IFS= read -r file; do
        package=$(yocto_package "$file")
        [[ -n "$package" ]] || fail "yocto: do_install installed $file, which no package ships"
        [[ "$package" != '${PN}' ]] || main+=("$file")
    done < <(cd "$D" && find . -type f | sed 's/^\.//' | sort)
    [[ "${main[*]}" == /usr/lib/videobackend/libvideobackend.so ]] || fail "yocto: \${PN} ships ${main[*]}"
    is_arm "$D/usr/lib/videobackend/libvideobackend.so" || fail "yocto: the plug-in is not for ARM"
    [[ "$(yocto_package /usr/include/videobackend/ovb_backend.h)" == '${PN}-dev' ]] || fail "yocto: no headers in -dev"
    if [[ " $* " == *" tools "* ]]; then
        [[ "$(yocto_package /usr/bin/vbhost)" == '${PN}-tools' && -f "$D/usr/bin/vbhost" ]] ||
            fail "yocto: vbhost not in \${PN}-tools"
        is_arm "$D/usr/lib/videobackend/libvornsim.so" || fail "yocto: no ARM simulator"
    else
        [[ ! -e "$D/usr/bin/vbhost" ]] || fail "yocto: the tools were built without PACKAGECONFIG tools"
    fi
    say "yocto: PACKAGECONFIG \"$*\": every installed file shipped, the ARM plug-in alone in \${PN}"
}

buildroot_files() {
    grep -qx 'name: VIDEOBACKEND' "$EXTERNAL/external.desc" || fail "$EXTERNAL/external.desc: no name VIDEOBACKEND"
    grep -qxF 'source "$BR2_EXTERNAL_VIDEOBACKEND_PATH/package/videobackend/Config.in"' "$EXTERNAL/Config.in" ||
        fail "$EXTERNAL/Config.in does not source the package's Config.in"
    grep -qF '$(BR2_EXTERNAL_VIDEOBACKEND_PATH)/package/*/*.mk' "$EXTERNAL/external.mk" ||
        fail "$EXTERNAL/external.mk does not include the packages"
    grep -q '^config BR2_PACKAGE_VIDEOBACKEND$' "$PACKAGE/Config.in" || fail "$PACKAGE/Config.in: no BR2_PACKAGE_VIDEOBACKEND"
    local needed
    for needed in BR2_INSTALL_LIBSTDCPP BR2_TOOLCHAIN_HAS_THREADS '!BR2_STATIC_LIBS'; do
        grep -q "^	depends on $needed" "$PACKAGE/Config.in" || fail "$PACKAGE/Config.in: no depends on $needed"
    done
    grep -q '^\$(eval \$(cmake-package))$' "$PACKAGE/videobackend.mk" || fail "$PACKAGE/videobackend.mk: not a cmake-package"
    ! grep -q '_CMDS$' "$PACKAGE/videobackend.mk" || fail "$PACKAGE/videobackend.mk: replaces cmake-package's steps"
    local version
    version=$(sed -n 's/^VIDEOBACKEND_VERSION = //p' "$PACKAGE/videobackend.mk")
    is_commit "$version" || git rev-parse -q --verify "refs/tags/$version" >/dev/null ||
        fail "$PACKAGE/videobackend.mk: version $version is no commit or tag of this repository"
    local file
    for file in $(sed -n 's/^VIDEOBACKEND_LICENSE_FILES = //p' "$PACKAGE/videobackend.mk"); do
        grep -qx "sha256  $(sha256sum "$file" | cut -d' ' -f1)  $file" "$PACKAGE/videobackend.hash" ||
            fail "$PACKAGE/videobackend.hash: no or a wrong sha256 of $file"
    done
}

# buildroot_build [OPTION=y...]: cmake-package's configure, build and
# installs with the package's CONF_OPTS for those options.
buildroot_build() {
    local name=${*:-default}
    local work="$WORK/buildroot-${name// /-}"
    rm -rf "$work"
    fresh_sources "$work/build/videobackend"
    mkdir -p "$work/host/share/buildroot"
    place_toolchain "$work/host/share/buildroot/toolchainfile.cmake"
    local options
    read -ra options <<<"$(make -s -f - "$@" <<MAKEFILE
cmake-package =
include $ROOT/$PACKAGE/videobackend.mk
all:
	@echo \$(VIDEOBACKEND_CONF_OPTS)
MAKEFILE
)"
    say "buildroot: ${*:-no option}: CONF_OPTS ${options[*]}"
    local src="$work/build/videobackend" build="$work/build/videobackend/buildroot-build"
    {
        cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$work/host/share/buildroot/toolchainfile.cmake" \
            -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=ON \
            "${options[@]}" &&
            cmake --build "$build" -j"$JOBS" &&
            DESTDIR="$work/staging" cmake --install "$build" && DESTDIR="$work/target" cmake --install "$build"
    } >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log"; fail "buildroot: the build failed"; }
    is_arm "$work/target/usr/lib/videobackend/libvideobackend.so" || fail "buildroot: no ARM plug-in in the target"
    for file in include/videobackend/ovb_backend.h include/videobackend/vornstbapi.h lib/pkgconfig/videobackend.pc \
        lib/cmake/videobackend/videobackendConfig.cmake; do
        [[ -e "$work/staging/usr/$file" ]] || fail "buildroot: staging lacks usr/$file"
    done
    if [[ " $* " == *" BR2_PACKAGE_VIDEOBACKEND_TOOLS=y "* ]]; then
        is_arm "$work/target/usr/bin/vornconform" || fail "buildroot: no ARM vornconform in the target"
    else
        [[ ! -e "$work/target/usr/bin/vbhost" ]] || fail "buildroot: the tools were built without their option"
    fi
    say "buildroot: ${*:-no option}: the ARM plug-in in the target, the headers in staging"
}

yocto_files
yocto_build
yocto_build tools
buildroot_files
buildroot_build
buildroot_build BR2_PACKAGE_VIDEOBACKEND_TOOLS=y
say "passed"
