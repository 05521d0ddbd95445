#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the examples in packaging/ as far as a machine without Yocto or
# Buildroot allows, each on a fresh copy of the sources and with the
# repository's ARM toolchain file standing in for the one that the build
# system writes:
#   - the files they name exist (LICENSE with the recipe's checksum);
#   - their configure, build and install commands, taken from the files
#     themselves, build the plug-in alone with the box preset;
#   - what they package is where they say: a 32-bit ARM plug-in, and the
#     headers, pkg-config file and CMake package for the browser's build.
# Called by .ci/run from the repository's root; VB_JOBS build jobs (2).
set -euo pipefail
cd "$(dirname "$0")/.."
readonly ROOT="$PWD"
source .ci/sources.sh
readonly WORK="$ROOT/build-packaging"
readonly JOBS=${VB_JOBS:-2}
readonly TOOLCHAIN="$ROOT/cmake/arm-linux-gnueabihf.cmake"

say() { echo "packaging: $*"; }
fail() {
    say "$*"
    exit 1
}

is_arm_plugin() {
    arm-linux-gnueabihf-readelf -h "$1" | grep -q 'Machine: *ARM'
}

# shell_function FILE NAME: the body of a shell function of a recipe.
shell_function() {
    sed -n "/^$2() {\$/,/^}\$/p" "$1" | sed '1d;$d'
}

# recipe_value FILE NAME: a variable's value as a recipe assigns it.
recipe_value() {
    sed -n "s/^$2 = \"\\(.*\\)\"\$/\\1/p" "$1"
}

yocto_recipe() {
    local recipe
    recipe=$(ls packaging/yocto/videobackend_*.bb)
    local version=${recipe##*_}
    version=${version%.bb}
    local project_version
    project_version=$(sed -n 's/^project(videobackend VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
    [[ "$version" == "$project_version" ]] || fail "$recipe is for $version, the project is $project_version"
    local checksum
    checksum=$(recipe_value "$recipe" LIC_FILES_CHKSUM)
    [[ "$checksum" == "file://LICENSE;md5=$(md5sum LICENSE | cut -d' ' -f1)" ]] ||
        fail "$recipe: LIC_FILES_CHKSUM $checksum does not match LICENSE"

    # The variables the recipe's functions use, as bitbake would set them.
    local WORKDIR="$WORK/yocto"
    local S="$WORKDIR/git" D="$WORKDIR/image"
    local B="$S/build-box" prefix=/usr baselib=lib PARALLEL_MAKE="-j $JOBS"
    local libdir=/usr/lib includedir=/usr/include docdir=/usr/share/doc PN=videobackend
    rm -rf "$WORKDIR"
    fresh_sources "$S"
    cp "$TOOLCHAIN" "$WORKDIR/toolchain.cmake"
    [[ "$(recipe_value "$recipe" B)" == '${S}/build-box' ]] || fail "$recipe: B is not the box preset's folder"
    local task
    for task in do_configure do_compile do_install; do
        say "yocto: $task"
        (eval "set -e; $(shell_function "$recipe" "$task")") >"$WORKDIR/$task.log" 2>&1 ||
            { cat "$WORKDIR/$task.log"; fail "yocto: $task failed"; }
    done
    local files shipped=()
    for package in '${PN}' '${PN}-dev' '${PN}-doc'; do
        files=$(recipe_value "$recipe" "FILES:$package")
        [[ -n "$files" ]] || fail "$recipe: no FILES:$package"
        for path in $(eval echo "$files"); do
            [[ -e "$D$path" ]] || fail "yocto: FILES:$package names $path, which do_install did not install"
            shipped+=("$path")
        done
    done
    # Yocto refuses files that no package ships (installed-vs-shipped).
    local installed
    while IFS= read -r installed; do
        local found=0
        for path in "${shipped[@]}"; do
            [[ "$installed" == "$path" || "$installed" == "$path"/* ]] && found=1
        done
        ((found)) || fail "yocto: do_install installed $installed, which no package ships"
    done < <(cd "$D" && find . -type f | sed 's/^\.//')
    is_arm_plugin "$D/usr/lib/videobackend/libvideobackend.so" || fail "yocto: the plug-in is not for ARM"
    say "yocto: $recipe built and installed the ARM plug-in, headers, pkg-config file and CMake package"
}

buildroot_package() {
    local dir=packaging/buildroot/videobackend
    grep -q '^config BR2_PACKAGE_VIDEOBACKEND$' "$dir/Config.in" || fail "$dir/Config.in: no BR2_PACKAGE_VIDEOBACKEND"
    local file
    for file in $(sed -n 's/^VIDEOBACKEND_LICENSE_FILES = //p' "$dir/videobackend.mk"); do
        [[ -f "$file" ]] || fail "$dir/videobackend.mk: no licence file $file"
    done
    local work="$WORK/buildroot"
    rm -rf "$work"
    fresh_sources "$work/build/videobackend"
    mkdir -p "$work/host/share/buildroot"
    cp "$TOOLCHAIN" "$work/host/share/buildroot/toolchainfile.cmake"
    # Buildroot's side in miniature: its variables, and each step's
    # commands run from the stamp file in the package's folder, which is
    # what $(@D) names there.
    cat >"$work/Makefile" <<MAKEFILE
BR2_CMAKE = cmake
BR2_CMAKE_HOST_DEPENDENCY =
HOST_DIR = $work/host
STAGING_DIR = $work/staging
TARGET_DIR = $work/target
INSTALL = install
PARALLEL_JOBS = $JOBS
generic-package =
include $ROOT/$dir/videobackend.mk

$work/build/videobackend/.stamp_installed:
	\$(VIDEOBACKEND_CONFIGURE_CMDS)
	\$(VIDEOBACKEND_BUILD_CMDS)
	\$(VIDEOBACKEND_INSTALL_STAGING_CMDS)
	\$(VIDEOBACKEND_INSTALL_TARGET_CMDS)
MAKEFILE
    say "buildroot: configure, build, install to staging and target"
    make -s -f "$work/Makefile" "$work/build/videobackend/.stamp_installed" >"$work/build.log" 2>&1 ||
        { cat "$work/build.log"; fail "buildroot: the package's commands failed"; }
    is_arm_plugin "$work/target/usr/lib/videobackend/libvideobackend.so" || fail "buildroot: no ARM plug-in in the target"
    for file in include/videobackend/ovb_backend.h include/videobackend/vornstbapi.h lib/pkgconfig/videobackend.pc \
        lib/cmake/videobackend/videobackendConfig.cmake; do
        [[ -e "$work/staging/usr/$file" ]] || fail "buildroot: staging lacks usr/$file"
    done
    say "buildroot: $dir built the ARM plug-in into the target, the headers into staging"
}

yocto_recipe
buildroot_package
say "passed"
