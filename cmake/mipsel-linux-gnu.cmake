# SPDX-License-Identifier: MIT
# Cross-building for a little-endian 32-bit MIPS box (o32 calls, the
# MIPS32 release 2 baseline of Debian's compilers), with Debian's cross
# compilers (apt-get install g++-mipsel-linux-gnu) and, for the tests,
# qemu-mipsel:
#
#   cmake --preset mipsel && cmake --build --preset mipsel -j2 && ctest --preset mipsel
#
# The plug-in alone: the preset box-mipsel.
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(VB_CROSS_TRIPLE mipsel-linux-gnu)
set(VB_CROSS_QEMU qemu-mipsel)

include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
