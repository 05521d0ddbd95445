# SPDX-License-Identifier: MIT
# Builds the probes of later-standards/ with the plug-in's settings, each
# one construct that C++11 lacks: every probe must fail to compile, and for
# its own source, while the C++11 control builds.
#   cmake -DBUILD=<build tree> -DCONTROL=<target> -DPROBES=<target;...> -P CheckLaterStandards.cmake
function(build_target target result output)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${target}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(${result} ${status} PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

build_target(${CONTROL} status output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the C++11 control ${CONTROL} does not build with the plug-in's settings:\n${output}")
endif()

set(accepted)
foreach(probe IN LISTS PROBES)
    string(REGEX REPLACE "^vb_probe_" "" construct ${probe})
    build_target(${probe} status output)
    if(status EQUAL 0)
        list(APPEND accepted ${construct})
    elseif(NOT output MATCHES "${construct}\\.cpp[:(][0-9]+")
        message(FATAL_ERROR "${probe} failed, but not in ${construct}.cpp:\n${output}")
    else()
        message(STATUS "refused: ${construct}")
    endif()
endforeach()
if(accepted)
    message(FATAL_ERROR "the plug-in's settings take what C++11 lacks: ${accepted}")
endif()
