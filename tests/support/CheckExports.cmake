# SPDX-License-Identifier: MIT
# Checks the dynamic symbols of the plug-in: it defines exactly the four
# entry points the browser looks up, and leaves undefined only the player
# library's functions that the platform header declares and what the C and
# C++ runtimes (or a sanitizer's runtime) supply.
#
#   cmake -DLIBRARY=libvideobackend.so -DNM=nm -DHEADER=vornstbapi.h -P CheckExports.cmake

cmake_policy(VERSION 3.16)

foreach(variable LIBRARY NM HEADER)
    if(NOT ${variable})
        message(FATAL_ERROR "CheckExports: ${variable} not given")
    endif()
endforeach()

set(ENTRY_POINTS VideoCanPlayType VideoCanPlayUrl VideoInitialize VideoShutdown)

# Versions that only the runtimes' libraries give their symbols.
set(RUNTIME_VERSION "@(GLIBC|GLIBCXX|CXXABI|CXXABI_ARM|GCC)_[0-9.]+$")
# Unversioned names of the toolchain's weak hooks, the C++ runtime (for
# tools that show no versions) and the sanitizers' runtimes.
set(RUNTIME_NAME "^(_ITM_|__gmon_start__$|__cxa_|_Unwind_|__gxx_personality_|_ZNSt|_ZNKSt|_ZSt|_ZTVN10__cxxabiv|_ZTI|_Zdl|_Zda|_Znw|_Zna|__asan_|__ubsan_|__tsan_|__sanitizer_)")

function(read_symbols option result)
    execute_process(COMMAND ${NM} -D ${option} ${LIBRARY}
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "CheckExports: ${NM} ${option} ${LIBRARY} failed: ${errors}")
    endif()
    string(REGEX REPLACE "\n$" "" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    set(${result} "${lines}" PARENT_SCOPE)
endfunction()

file(READ ${HEADER} header)
string(REGEX MATCHALL "vornstbapi_[A-Za-z]+\\(" declared "${header}")
string(REPLACE "(" "" declared "${declared}")

set(faults "")

read_symbols(--defined-only defined_lines)
set(defined "")
foreach(line IN LISTS defined_lines)
    if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) ([^@ ]+)")
        list(APPEND defined ${CMAKE_MATCH_2})
        if(NOT CMAKE_MATCH_1 STREQUAL "T")
            list(APPEND faults "defined, but not as a function: ${line}")
        endif()
    endif()
endforeach()
list(SORT defined)
list(JOIN defined ", " exported)
if(NOT defined STREQUAL ENTRY_POINTS)
    list(JOIN ENTRY_POINTS ", " expected)
    list(APPEND faults "exports ${exported}, not exactly ${expected}")
endif()

read_symbols(--undefined-only undefined_lines)
foreach(line IN LISTS undefined_lines)
    string(STRIP "${line}" line)
    if(NOT line MATCHES "^[A-Za-z] (.+)$")
        continue()
    endif()
    set(symbol ${CMAKE_MATCH_1})
    if(symbol MATCHES "^vornstbapi_")
        if(NOT symbol IN_LIST declared)
            list(APPEND faults "needs ${symbol}, which the player library does not have")
        endif()
    elseif(NOT symbol MATCHES "${RUNTIME_VERSION}" AND NOT symbol MATCHES "${RUNTIME_NAME}")
        list(APPEND faults "needs ${symbol} from neither the player library nor a runtime")
    endif()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "${LIBRARY}:\n  ${text}")
endif()
list(LENGTH undefined_lines needed)
message(STATUS "${LIBRARY}: exports ${exported}; ${needed} undefined symbols, all expected")
