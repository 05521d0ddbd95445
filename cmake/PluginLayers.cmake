# SPDX-License-Identifier: MIT
# The plug-in's layers: each is one folder of the repository and one static
# library, linking only the layers below it.
#
# Code spells a header of a layer "folder/Name.h". The folder is reached
# through a tree of the build's own that holds that one folder
# (include/<library>/<folder>, a link to the sources), and a library puts
# only its own tree on its users' include path, never the repository's
# root. So a file can include a header of another layer only when its
# library links that layer: an include of a higher layer does not compile.
#
#   vb_add_layer(library folder [BELOW library...])
#
# Every .cpp of the folder is a source of the layer. The settings are the
# plug-in's: C++11 without extensions, warning-free (overrides marked),
# position-independent, hidden by default, so that the same objects make
# the shared plug-in. -pedantic-errors makes every construct of a later
# standard an error with every compiler, also those that g++ and clang++
# would otherwise take as an extension with a warning (binary literals,
# variable templates): the box's toolchain may speak C++11 only.
#
# vb_plugin_settings(target): the compile settings of the plug-in's code,
# also for the build's probes that check them (tests/structure).
function(vb_plugin_settings target)
    set_target_properties(${target} PROPERTIES
        CXX_STANDARD 11
        CXX_STANDARD_REQUIRED ON
        CXX_EXTENSIONS OFF
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_compile_options(${target} PRIVATE -Wall -Wextra -pedantic-errors)
    # Every overriding function says so: a misspelt override then fails
    # instead of declaring a new function.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wsuggest-override)
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${target} PRIVATE -Winconsistent-missing-override)
        if(CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 11)
            target_compile_options(${target} PRIVATE -Wsuggest-override)
        endif()
    endif()
endfunction()

function(vb_add_layer library folder)
    cmake_parse_arguments(PARSE_ARGV 2 LAYER "" "" "BELOW")
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    add_library(${library} STATIC ${sources})
    vb_plugin_settings(${library})

    set(tree ${PROJECT_BINARY_DIR}/include/${library})
    file(MAKE_DIRECTORY ${tree})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${tree}/${folder} SYMBOLIC)
    target_include_directories(${library} PUBLIC ${tree})
    target_link_libraries(${library} PUBLIC ${LAYER_BELOW} vb_platform Threads::Threads)
endfunction()
