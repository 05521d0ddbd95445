# SPDX-License-Identifier: MIT
# What `cmake --install` puts where (GNUInstallDirs), for box images and
# for a browser's build:
#   lib/videobackend/     the plug-in and the player libraries: unversioned
#                         modules that their host dlopen()s, never linked
#   include/videobackend/ the platform headers (and the simulator's and the
#                         replay library's own)
#   lib/pkgconfig/, lib/cmake/videobackend/
#                         videobackend.pc and the CMake package, both
#                         naming the headers' folder and the plug-ins'
#   bin/                  vbhost and the conformance program
#   share/videobackend/   vbhost's scenarios
#   share/man/            vornconform(1), and the environment variables of
#                         the simulator, vornsim(7), and of the GStreamer
#                         player, vorngst(7)
#   share/doc/videobackend/ README, licence, changelog, docs/
# The programs and libraries of tools/ are installed when they are built.
include(CMakePackageConfigHelpers)

install(TARGETS videobackend LIBRARY DESTINATION ${VB_INSTALL_PLUGINDIR})
install(FILES platform/ovb_backend.h platform/vornstbapi.h platform/vornstbapi_functions.def DESTINATION ${VB_INSTALL_INCLUDEDIR})
install(TARGETS vb_platform EXPORT videobackendTargets)

# vb_install_manual_page(NAME SECTION): packaging/man/NAME.SECTION.in with
# the project's version.
function(vb_install_manual_page name section)
    configure_file(packaging/man/${name}.${section}.in man/${name}.${section} @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.${section} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

if(TARGET vornsim)
    install(TARGETS vornsim LIBRARY DESTINATION ${VB_INSTALL_PLUGINDIR})
    install(FILES platform/vornsim.h DESTINATION ${VB_INSTALL_INCLUDEDIR})
    vb_install_manual_page(vornsim 7)
endif()
if(TARGET vornreplay)
    install(TARGETS vornreplay LIBRARY DESTINATION ${VB_INSTALL_PLUGINDIR})
    install(FILES platform/vornreplay.h DESTINATION ${VB_INSTALL_INCLUDEDIR})
endif()
if(TARGET vorngst)
    install(TARGETS vorngst LIBRARY DESTINATION ${VB_INSTALL_PLUGINDIR})
    vb_install_manual_page(vorngst 7)
endif()
if(TARGET vbhost_installed)
    install(TARGETS vbhost_installed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(DIRECTORY tools/scenarios/ DESTINATION ${CMAKE_INSTALL_DATADIR}/videobackend/scenarios
        FILES_MATCHING PATTERN "*.vbs")
endif()
if(TARGET vornconform)
    install(TARGETS vornconform RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    vb_install_manual_page(vornconform 1)
endif()

install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# pkg-config: Cflags for the headers, plugindir for where to dlopen from.
configure_file(cmake/videobackend.pc.in videobackend.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/videobackend.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# find_package(videobackend): videobackend::headers and videobackend_PLUGINDIR.
set(VB_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/videobackend)
install(EXPORT videobackendTargets NAMESPACE videobackend:: DESTINATION ${VB_CMAKE_PACKAGE_DIR})
configure_package_config_file(cmake/videobackendConfig.cmake.in videobackendConfig.cmake
    INSTALL_DESTINATION ${VB_CMAKE_PACKAGE_DIR}
    PATH_VARS VB_INSTALL_PLUGINDIR)
write_basic_package_version_file(videobackendConfigVersion.cmake COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/videobackendConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/videobackendConfigVersion.cmake
    DESTINATION ${VB_CMAKE_PACKAGE_DIR})
