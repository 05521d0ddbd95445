# SPDX-License-Identifier: MIT
# An example .bbappend in a box's own layer: the box's player library, the
# one that supplies every vornstbapi_* function, and the tools on the
# image to check that library with vornconform and to try the plug-in with
# vbhost. Replace "acme-playerlib" with the package of your box maker's
# player library recipe, and its path below.

# The browser's process must have the player library loaded before the
# plug-in: install it wherever the plug-in is installed.
RDEPENDS:${PN} += "acme-playerlib"

PACKAGECONFIG:append = " tools"
# vornconform and vbhost are given the player library with --player-lib:
#   vornconform --player-lib /usr/lib/libvornstbapi.so --url http://server/clip.mp4
RDEPENDS:${PN}-tools += "acme-playerlib"
