# SPDX-License-Identifier: MIT
# Checks that every source file of the tree at ROOT names its licence in
# one line near its top (after a #! line, if any):
#
#   cmake -DROOT=/path/to/source -P CheckLicenceHeaders.cmake
#
# Source files: C and C++ sources and headers, the function list, CMake
# files, shell scripts, linker version scripts and the packaging examples.
cmake_policy(VERSION 3.16)

if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
    message(FATAL_ERROR "CheckLicenceHeaders: ROOT not given or not a folder")
endif()

set(TAG "SPDX-License-Identifier: MIT")
set(PATTERNS *.c *.cpp *.h *.def *.cmake CMakeLists.txt *.sh *.map *.in *.bb *.mk)
set(FOLDERS backend playback stb support platform tools tests bench fuzz cmake packaging .ci)

set(files ${ROOT}/CMakeLists.txt ${ROOT}/.ci/run)
foreach(folder IN LISTS FOLDERS)
    foreach(pattern IN LISTS PATTERNS)
        file(GLOB_RECURSE found "${ROOT}/${folder}/${pattern}")
        list(APPEND files ${found})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES files)

set(missing "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" head LIMIT_COUNT 2)
    if(NOT head MATCHES "${TAG}")
        file(RELATIVE_PATH relative "${ROOT}" "${file}")
        string(APPEND missing "\n  ${relative}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "CheckLicenceHeaders: no \"${TAG}\" line at the top of:${missing}")
endif()
list(LENGTH files count)
message(STATUS "CheckLicenceHeaders: ${count} files name their licence")
