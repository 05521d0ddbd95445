# SPDX-License-Identifier: MIT
# The structure check against small trees: a tree that keeps to the rules
# passes, and the same tree with one include planted against them fails,
# naming the file and the include.
#
#   cmake -DCHECKER=CheckStructure.cmake -DWORK=scratch-folder -P CheckStructureTest.cmake

cmake_policy(VERSION 3.16)

foreach(variable CHECKER WORK)
    if(NOT ${variable})
        message(FATAL_ERROR "CheckStructureTest: ${variable} not given")
    endif()
endforeach()

# A tree that keeps to the rules: path, then the lines of the file.
set(GOOD_TREE
    "support/Log.h|#include <cstdio>"
    "stb/Api.h|#include \"support/Log.h\"|#include \"vornstbapi.h\""
    "stb/Api.cpp|#include \"stb/Api.h\""
    "playback/Controller.h|#include \"stb/Api.h\"|#include \"ovb_backend.h\""
    "backend/Instance.h|#include \"playback/Controller.h\"|#include \"support/Log.h\""
    "platform/vornstbapi.h|"
    "platform/ovb_backend.h|"
    "platform/vornsim.h|"
    "tools/shared/Names.h|#include \"vornstbapi.h\""
    "tools/sim/SimPlayer.h|#include \"Names.h\"|#include \"vornsim.h\"|#include <vector>"
    "tools/vbhost/Host.cpp|#include \"Host.h\"|#include \"Names.h\"|#include \"ovb_backend.h\"|#include <dlfcn.h>"
    "tools/vbhost/Host.h|"
    "tests/harness/fake/FakePlayer.h|#include \"vornstbapi.h\"|#include \"support/Log.h\""
    "tests/harness/time/VirtualTime.h|#include \"FakePlayer.h\""
    "tests/backend/BackendTest.h|#include \"FakePlayer.h\"|#include \"backend/Instance.h\"|#include <gtest/gtest.h>"
    "tests/sim/SimTest.cpp|#include \"SimPlayer.h\"|#include \"vornsim.h\""
    "bench/Bench.cpp|#include \"VirtualTime.h\"|#include \"stb/Api.h\""
    "fuzz/Fuzz.cpp|#include \"FakePlayer.h\"|#include \"Fuzz.h\""
    "fuzz/Fuzz.h|"
)

# One include against the rules each: the file it is planted in, its line.
set(PLANTED
    "stb/Planted.cpp|#include \"playback/Controller.h\""
    "support/Planted.h|#include \"../backend/Instance.h\""
    "playback/Planted.cpp|#  include <backend/Instance.h>"
    "backend/Planted.cpp|#include \"vornsim.h\""
    "platform/planted.h|#include \"support/Log.h\""
    "tools/vbhost/Planted.cpp|#include \"SimPlayer.h\""
    "tools/gst/Planted.cpp|#include \"stb/Api.h\""
    "tools/conform/Planted.cpp|#include \"FakePlayer.h\""
    "tools/shared/Planted.cpp|#include \"Host.h\""
    "tests/harness/fake/Planted.cpp|#include \"BackendTest.h\""
    "tests/faults/Planted.cpp|#include \"BackendTest.h\""
    "tests/stress/Planted.cpp|#include \"SimPlayer.h\""
    "bench/Planted.cpp|#include \"Fuzz.h\""
    "fuzz/Planted.cpp|#include \"BackendTest.h\""
)

function(write_tree root)
    file(REMOVE_RECURSE "${root}")
    foreach(entry IN LISTS ARGN)
        string(REPLACE "|" ";" fields "${entry}")
        list(POP_FRONT fields path)
        list(JOIN fields "\n" text)
        file(WRITE "${root}/${path}" "${text}\n")
    endforeach()
endfunction()

function(check_tree root status output)
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECKER}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(${status} "${result}" PARENT_SCOPE)
    set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

set(faults "")

write_tree("${WORK}/good" ${GOOD_TREE})
check_tree("${WORK}/good" status output)
if(NOT status EQUAL 0)
    list(APPEND faults "a tree that keeps to the rules failed:\n${output}")
endif()

set(index 0)
foreach(plant IN LISTS PLANTED)
    math(EXPR index "${index} + 1")
    string(REPLACE "|" ";" fields "${plant}")
    list(GET fields 0 path)
    list(GET fields 1 line)
    string(REGEX REPLACE "^#[ \t]*include[ \t]*" "" shown "${line}")
    string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" included "${shown}")
    set(root "${WORK}/planted-${index}")
    write_tree("${root}" ${GOOD_TREE} "${plant}")
    check_tree("${root}" status output)
    string(FIND "${output}" "${path} includes \"${included}\"" named)
    if(status EQUAL 0 OR named EQUAL -1)
        list(APPEND faults "${path} with ${line}: not reported as such (status ${status}):\n${output}")
    endif()
    file(REMOVE_RECURSE "${root}")
endforeach()
file(REMOVE_RECURSE "${WORK}/good")

if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "CheckStructureTest:\n${text}")
endif()
message(STATUS "CheckStructureTest: the good tree passes, ${index} planted includes are each reported")
