# SPDX-License-Identifier: MIT
# What every cross toolchain file of cmake/ shares: Debian's cross
# compilers for VB_CROSS_TRIPLE, the libraries and headers of their cross
# root (/usr/<triple>) and, for the tests, qemu-user running the target's
# programs on this machine with that root. A toolchain file sets
# CMAKE_SYSTEM_PROCESSOR, VB_CROSS_TRIPLE and VB_CROSS_QEMU (qemu-user's
# name for the architecture) and includes this file.
set(CMAKE_SYSTEM_NAME Linux)
set(VB_CROSS_ROOT /usr/${VB_CROSS_TRIPLE})

set(CMAKE_C_COMPILER ${VB_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VB_CROSS_TRIPLE}-g++)

# Libraries, headers and packages from the cross root only; programs (the
# build's own tools) from this machine.
set(CMAKE_FIND_ROOT_PATH ${VB_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${VB_CROSS_QEMU};-L;${VB_CROSS_ROOT})
