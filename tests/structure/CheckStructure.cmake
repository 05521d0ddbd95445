# SPDX-License-Identifier: MIT
# Checks who includes whom in the source tree at ROOT:
#
#   the plug-in's layers   support <- stb <- playback <- backend: a layer
#                          uses only itself, the layers below it and the
#                          platform headers (not the simulator's own
#                          vornsim.h, which no box has);
#   tools/<tool>/          only itself, the platform headers and
#                          tools/shared/ (what the tools share), as a real
#                          player library or browser would; tools/shared/
#                          only itself and the platform headers;
#   tests/harness/         only itself, the plug-in and the platform;
#   tests/<suite>/, bench/, fuzz/
#                          only themselves, the harness, the plug-in, the
#                          platform and, for tests/<tool>/, the tool of the
#                          same name: never another suite's folder; fuzz/
#                          also feeds the tools' parsers, so it may use
#                          every tool and tools/shared/.
#
# An include names a file of the tree when it is found next to the file
# that includes it, under ROOT, or as the end of a path under one of the
# folders above; anything else is a system header. Where a bare name fits
# files of several folders, one allowed folder is enough.
#
#   cmake -DROOT=/path/to/source -P CheckStructure.cmake

cmake_policy(VERSION 3.16)

if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
    message(FATAL_ERROR "CheckStructure: ROOT not given or not a folder")
endif()

set(LAYERS support stb playback backend)
set(FOLDERS ${LAYERS} platform tools tests bench fuzz)

set(files "")
foreach(folder IN LISTS FOLDERS)
    if(IS_DIRECTORY "${ROOT}/${folder}")
        file(GLOB_RECURSE found RELATIVE "${ROOT}" LIST_DIRECTORIES false
            "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp" "${ROOT}/${folder}/*.c"
            "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.def" "${ROOT}/${folder}/*.inc")
        list(APPEND files ${found})
    endif()
endforeach()
list(SORT files)

# The area of a file: a layer, platform, tools-shared, tool:<name>,
# harness, suite:<name>, bench, fuzz, or "" outside all of them.
function(area_of path result)
    string(REPLACE "/" ";" parts "${path}")
    list(GET parts 0 top)
    list(LENGTH parts depth)
    set(area "")
    if(top IN_LIST LAYERS OR top STREQUAL "platform" OR top STREQUAL "bench" OR top STREQUAL "fuzz")
        set(area ${top})
    elseif(depth GREATER 2 AND top STREQUAL "tools")
        list(GET parts 1 name)
        if(name STREQUAL "shared")
            set(area tools-shared)
        else()
            set(area tool:${name})
        endif()
    elseif(depth GREATER 2 AND top STREQUAL "tests")
        list(GET parts 1 name)
        if(name STREQUAL "harness")
            set(area harness)
        else()
            set(area suite:${name})
        endif()
    endif()
    set(${result} "${area}" PARENT_SCOPE)
endfunction()

# The areas whose files a file of the given area may include.
function(allowed_for area result)
    set(allowed ${area} platform)
    if(area IN_LIST LAYERS)
        list(FIND LAYERS ${area} index)
        foreach(below RANGE ${index})
            list(GET LAYERS ${below} layer)
            list(APPEND allowed ${layer})
        endforeach()
    elseif(area MATCHES "^tool:")
        list(APPEND allowed tools-shared)
    elseif(area STREQUAL "harness")
        list(APPEND allowed ${LAYERS})
    elseif(area MATCHES "^suite:(.*)$")
        list(APPEND allowed harness ${LAYERS} tool:${CMAKE_MATCH_1})
    elseif(area STREQUAL "bench")
        list(APPEND allowed harness ${LAYERS})
    elseif(area STREQUAL "fuzz")
        list(APPEND allowed harness ${LAYERS} tools-shared)
        file(GLOB tools RELATIVE "${ROOT}/tools" LIST_DIRECTORIES true "${ROOT}/tools/*")
        foreach(tool IN LISTS tools)
            list(APPEND allowed tool:${tool})
        endforeach()
    endif()
    set(${result} "${allowed}" PARENT_SCOPE)
endfunction()

# The files of the tree that an include from the given file may mean.
function(candidates_for includer name result)
    get_filename_component(directory "${includer}" DIRECTORY)
    set(found "")
    foreach(path "${directory}/${name}" "${name}")
        get_filename_component(absolute "${path}" ABSOLUTE BASE_DIR "${ROOT}")
        if(EXISTS "${absolute}" AND NOT IS_DIRECTORY "${absolute}")
            file(RELATIVE_PATH relative "${ROOT}" "${absolute}")
            set(${result} "${relative}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    string(LENGTH "/${name}" suffix_length)
    foreach(file IN LISTS files)
        string(LENGTH "/${file}" length)
        if(length GREATER_EQUAL suffix_length)
            math(EXPR start "${length} - ${suffix_length}")
            string(SUBSTRING "/${file}" ${start} -1 end)
            if(end STREQUAL "/${name}")
                list(APPEND found "${file}")
            endif()
        endif()
    endforeach()
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

set(faults "")
set(checked 0)
foreach(file IN LISTS files)
    area_of("${file}" area)
    if(area STREQUAL "")
        continue()
    endif()
    allowed_for(${area} allowed)
    file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
            continue()
        endif()
        set(name "${CMAKE_MATCH_1}")
        math(EXPR checked "${checked} + 1")
        candidates_for("${file}" "${name}" candidates)
        if(NOT candidates)
            continue()
        endif()
        set(fits FALSE)
        set(areas "")
        foreach(candidate IN LISTS candidates)
            area_of("${candidate}" target)
            list(APPEND areas "${candidate}")
            get_filename_component(base "${candidate}" NAME)
            if(target IN_LIST allowed AND NOT (area IN_LIST LAYERS AND base STREQUAL "vornsim.h"))
                set(fits TRUE)
            endif()
        endforeach()
        if(NOT fits)
            list(JOIN areas ", " shown)
            list(JOIN allowed ", " permitted)
            list(APPEND faults "${file} includes \"${name}\" (${shown}); ${area} may use ${permitted}")
        endif()
    endforeach()
endforeach()

list(LENGTH files file_count)
if(faults)
    list(LENGTH faults fault_count)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "CheckStructure: ${fault_count} include(s) against the structure:\n  ${text}")
endif()
message(STATUS "CheckStructure: ${file_count} files, ${checked} includes, all where they belong")
