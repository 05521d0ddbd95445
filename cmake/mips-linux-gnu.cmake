# SPDX-License-Identifier: MIT
# Cross-building for a big-endian 32-bit MIPS box (o32 calls, the MIPS32
# release 2 baseline of Debian's compilers), with Debian's cross compilers
# (apt-get install g++-mips-linux-gnu) and, for the tests, qemu-mips:
#
#   cmake --preset mips && cmake --build --preset mips -j2 && ctest --preset mips
#
# The plug-in alone: the preset box-mips. The one big-endian target: the
# suite shows here that nothing reads bytes as numbers in the machine's
# own order.
set(CMAKE_SYSTEM_PROCESSOR mips)
set(VB_CROSS_TRIPLE mips-linux-gnu)
set(VB_CROSS_QEMU qemu-mips)

include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
