# SPDX-License-Identifier: MIT
# Cross-building for a 32-bit ARM box with hard-float calls, with Debian's
# cross compilers (apt-get install g++-arm-linux-gnueabihf). With
# qemu-user installed, CTest runs the cross-built tests on this machine
# through the emulator, with the cross libraries as its root:
#
#   cmake --preset arm && cmake --build --preset arm -j2 && ctest --preset arm
#
# (the presets arm and box-arm of CMakePresets.json name this file; the
# other architectures' files beside it work alike, docs/architectures.md
# lists them). An integrator's own toolchain file looks the same with the
# box's compilers, sysroot and flags; the plug-in alone needs nothing else
# (-DBUILD_TESTING=OFF -DVB_BUILD_TOOLS=OFF: the box preset). GoogleTest for
# the cross build is built from Debian's sources (tests/CMakeLists.txt).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VB_CROSS_TRIPLE arm-linux-gnueabihf)
set(VB_CROSS_QEMU qemu-arm)

# The compilers' defaults are Debian's armhf baseline (ARMv7-A, VFPv3-D16,
# Thumb-2); hard-float calls are stated so that a mismatch fails loudly.
# -Wno-psabi silences the notes about argument passing that changed in
# GCC 7.1: everything here is built by one compiler.
set(CMAKE_C_FLAGS_INIT "-mfloat-abi=hard")
set(CMAKE_CXX_FLAGS_INIT "-mfloat-abi=hard -Wno-psabi")

include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
