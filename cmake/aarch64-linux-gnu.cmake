# SPDX-License-Identifier: MIT
# Cross-building for a 64-bit ARM box (AArch64, LP64), with Debian's cross
# compilers (apt-get install g++-aarch64-linux-gnu) and, for the tests,
# qemu-aarch64:
#
#   cmake --preset aarch64 && cmake --build --preset aarch64 -j2 && ctest --preset aarch64
#
# The plug-in alone: the preset box-aarch64. Pointers and long are 8 bytes
# here, so the backend table is 144 bytes instead of the 32-bit boxes' 76.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VB_CROSS_TRIPLE aarch64-linux-gnu)
set(VB_CROSS_QEMU qemu-aarch64)

include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
