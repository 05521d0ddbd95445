# SPDX-License-Identifier: MIT
################################################################################
#
# videobackend
#
################################################################################

# An example package for the plug-in alone, for a BR2_EXTERNAL tree. It
# builds with the project's `box` preset, the one definition of the
# plug-in-only build, and Buildroot's toolchain file. Point the site at
# your copy of the repository.
VIDEOBACKEND_VERSION = 1.4.0
VIDEOBACKEND_SITE = https://git.example.com/libvideobackend.git
VIDEOBACKEND_SITE_METHOD = git
VIDEOBACKEND_LICENSE = MIT
VIDEOBACKEND_LICENSE_FILES = LICENSE
VIDEOBACKEND_INSTALL_STAGING = YES
VIDEOBACKEND_DEPENDENCIES = $(BR2_CMAKE_HOST_DEPENDENCY)

define VIDEOBACKEND_CONFIGURE_CMDS
	cd $(@D) && $(BR2_CMAKE) --preset box \
		-DCMAKE_TOOLCHAIN_FILE=$(HOST_DIR)/share/buildroot/toolchainfile.cmake \
		-DCMAKE_INSTALL_PREFIX=/usr
endef

define VIDEOBACKEND_BUILD_CMDS
	cd $(@D) && $(BR2_CMAKE) --build --preset box -j$(PARALLEL_JOBS)
endef

# Staging gets the headers, videobackend.pc and the CMake package for the
# browser's build; the target only the plug-in.
define VIDEOBACKEND_INSTALL_STAGING_CMDS
	DESTDIR=$(STAGING_DIR) $(BR2_CMAKE) --install $(@D)/build-box
endef

define VIDEOBACKEND_INSTALL_TARGET_CMDS
	$(INSTALL) -D -m 0755 $(@D)/build-box/libvideobackend.so \
		$(TARGET_DIR)/usr/lib/videobackend/libvideobackend.so
endef

$(eval $(generic-package))
