# SPDX-License-Identifier: MIT
################################################################################
#
# videobackend
#
################################################################################

# An example package for a BR2_EXTERNAL tree, built by Buildroot's
# cmake-package: its own configure, build and install steps with its
# toolchain file, out of the source tree. Point the site at your copy of
# the repository and the version at a commit or tag that it has.
VIDEOBACKEND_VERSION = 0d72fa1c89bbd7a58d1d68035c2ba7d7c415fb6e
VIDEOBACKEND_SITE = https://git.example.com/libvideobackend.git
VIDEOBACKEND_SITE_METHOD = git
VIDEOBACKEND_LICENSE = MIT
VIDEOBACKEND_LICENSE_FILES = LICENSE
# The headers, videobackend.pc and the CMake package for the browser's
# build; Buildroot drops them from the target.
VIDEOBACKEND_INSTALL_STAGING = YES
VIDEOBACKEND_SUPPORTS_IN_SOURCE_BUILD = NO
# The archive made from a git commit has no published hash; the licence's
# hash is in videobackend.hash.
BR_NO_CHECK_HASH_FOR += $(VIDEOBACKEND_SOURCE)

VIDEOBACKEND_CONF_OPTS = -DBUILD_TESTING=OFF

ifeq ($(BR2_PACKAGE_VIDEOBACKEND_TOOLS),y)
VIDEOBACKEND_CONF_OPTS += -DVB_BUILD_TOOLS=ON
else
VIDEOBACKEND_CONF_OPTS += -DVB_BUILD_TOOLS=OFF
endif

ifeq ($(BR2_PACKAGE_VIDEOBACKEND_GSTREAMER),y)
VIDEOBACKEND_CONF_OPTS += -DVB_BUILD_GSTREAMER=ON
VIDEOBACKEND_DEPENDENCIES += host-pkgconf gstreamer1 gst1-plugins-base xlib_libX11
else
VIDEOBACKEND_CONF_OPTS += -DVB_BUILD_GSTREAMER=OFF
endif

$(eval $(cmake-package))
