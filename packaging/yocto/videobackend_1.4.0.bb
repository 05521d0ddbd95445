# SPDX-License-Identifier: MIT
# An example recipe for the plug-in alone, for a layer of the box's image.
# It builds with the project's `box` preset, the one definition of the
# plug-in-only build, and the toolchain file that the cmake class writes.
# Point SRC_URI and SRCREV at your copy of the repository.
SUMMARY = "Hardware video plug-in for the set-top box's browser"
DESCRIPTION = "libvideobackend.so, the video backend that the browser dlopen()s, \
with its platform headers, pkg-config file and CMake package in ${PN}-dev."
LICENSE = "MIT"
LIC_FILES_CHKSUM = "file://LICENSE;md5=0f3afa906e65f272eb990ec0883cf17a"

SRC_URI = "git://git.example.com/libvideobackend.git;protocol=https;branch=main"
SRCREV = "${AUTOREV}"
S = "${WORKDIR}/git"
# The box preset builds in build-box/ of the source tree.
B = "${S}/build-box"

inherit cmake

do_configure() {
    cd ${S}
    cmake --preset box \
        -DCMAKE_TOOLCHAIN_FILE=${WORKDIR}/toolchain.cmake \
        -DCMAKE_INSTALL_PREFIX=${prefix} \
        -DCMAKE_INSTALL_LIBDIR=${baselib}
}

do_compile() {
    cd ${S}
    cmake --build --preset box ${PARALLEL_MAKE}
}

do_install() {
    DESTDIR=${D} cmake --install ${B}
}

# The plug-in is an unversioned module that the browser dlopen()s: it
# belongs in the main package, not in -dev as an unversioned .so would.
FILES_SOLIBSDEV = ""
FILES:${PN} = "${libdir}/videobackend/libvideobackend.so"
FILES:${PN}-dev = "${includedir}/videobackend ${libdir}/pkgconfig/videobackend.pc ${libdir}/cmake/videobackend"
FILES:${PN}-doc = "${docdir}/videobackend"
INSANE_SKIP:${PN} += "dev-so"

# The plug-in leaves every vornstbapi_* symbol to the box's player library,
# which the browser's process loads first; name that library's recipe:
# RDEPENDS:${PN} += "your-player-library"
