# SPDX-License-Identifier: MIT
# Prints the configure preset that a build preset of CMakePresets.json
# builds:  cmake -DPRESET=NAME -P .ci/configure-preset-of.cmake
file(READ CMakePresets.json presets)
string(JSON count LENGTH "${presets}" buildPresets)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON name GET "${presets}" buildPresets ${index} name)
    if(name STREQUAL PRESET)
        string(JSON configure GET "${presets}" buildPresets ${index} configurePreset)
        execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${configure}")
    endif()
endforeach()
