# SPDX-License-Identifier: MIT
# CPack: a Debian package of what cmake/Install.cmake installs, named and
# versioned from project(); after the release preset's build (prefix /usr):
#   cpack --config build-release/CPackConfig.cmake -B build-release/packages
set(CPACK_PACKAGE_NAME videobackend)
set(CPACK_PACKAGE_VENDOR "The libvideobackend authors")
set(CPACK_PACKAGE_CONTACT "The libvideobackend authors <videobackend@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hardware video plug-in for the set-top box's browser")
set(CPACK_PACKAGE_DESCRIPTION
    "The video backend plug-in that the set-top box's web browser dlopen()s, its platform headers, the player simulator, vbhost and the documentation.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
# The package installs where the programs were told at configure time that
# the libraries would be.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# The plug-in's vornstbapi_* symbols come from the box's player library at
# run time; the package depends on the C and C++ runtimes only.
find_program(VB_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VB_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
include(CPack)
