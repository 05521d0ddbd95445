# SPDX-License-Identifier: MIT
# An example recipe for a layer of the box's image. The cmake class does
# the work: its configure, compile and install tasks, its toolchain file,
# an out-of-tree build in ${B} (its default, ${WORKDIR}/build); the recipe
# only gives the project's options. Point SRC_URI and SRCREV at your copy
# of the repository.
SUMMARY = "Hardware video plug-in for the set-top box's browser"
DESCRIPTION = "libvideobackend.so, the video backend that the browser dlopen()s, \
with its platform headers, pkg-config file and CMake package in ${PN}-dev; \
optionally the tools to try it and to check the box's player library."
LICENSE = "MIT"
LIC_FILES_CHKSUM = "file://LICENSE;md5=0f3afa906e65f272eb990ec0883cf17a"

SRC_URI = "git://git.example.com/libvideobackend.git;protocol=https;branch=main"
SRCREV = "0d72fa1c89bbd7a58d1d68035c2ba7d7c415fb6e"
PV = "1.4.0+git${SRCPV}"
S = "${WORKDIR}/git"

inherit cmake

# The plug-in alone by default: no test suite, no tools.
EXTRA_OECMAKE = "-DBUILD_TESTING=OFF"

# tools: vbhost, vornconform, the player simulator and the scenarios, to
# try the plug-in and check the player library on the box itself.
# gstreamer: the GStreamer player library (needs tools and X11).
PACKAGECONFIG ??= ""
PACKAGECONFIG[tools] = "-DVB_BUILD_TOOLS=ON,-DVB_BUILD_TOOLS=OFF"
PACKAGECONFIG[gstreamer] = "-DVB_BUILD_GSTREAMER=ON,-DVB_BUILD_GSTREAMER=OFF,gstreamer1.0 gstreamer1.0-plugins-base libx11"

python () {
    features = d.getVar('PACKAGECONFIG').split()
    if 'gstreamer' in features and 'tools' not in features:
        bb.fatal("videobackend: PACKAGECONFIG 'gstreamer' needs 'tools', which builds the GStreamer player library")
}

# The split of a library with its tools; the plug-in and the player
# libraries are unversioned modules in ${libdir}/videobackend, loaded with
# dlopen(), never linked. The tools and the GStreamer player come first, so
# that ${PN} keeps the plug-in alone.
PACKAGES =+ "${PN}-tools ${PN}-gstreamer"
FILES:${PN} = "${libdir}/videobackend/libvideobackend.so"
FILES:${PN}-tools = "${bindir}/vbhost ${bindir}/vornconform \
                     ${libdir}/videobackend/libvornsim.so ${libdir}/videobackend/libvornreplay.so \
                     ${datadir}/videobackend"
FILES:${PN}-gstreamer = "${libdir}/videobackend/libvorngst.so"
FILES:${PN}-dev = "${includedir}/videobackend ${libdir}/pkgconfig/videobackend.pc ${libdir}/cmake/videobackend"
# vbhost plays the plug-in of ${PN} by default.
RDEPENDS:${PN}-tools = "${PN}"
RRECOMMENDS:${PN}-gstreamer = "gstreamer1.0-plugins-base-meta gstreamer1.0-plugins-good-meta"

# The plug-in leaves every vornstbapi_* symbol to the box's player library,
# which the browser's process loads first: a box's .bbappend names that
# library's package (see videobackend_%.bbappend).
