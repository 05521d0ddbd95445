# SPDX-License-Identifier: MIT
# Writes a copy of PluginInstance.cpp with a planted fault, for the test
# of vbhost replay: every "seek complete" that the player's reports bring
# is given to the browser twice, each with its line. Stops when the line
# to patch is gone, so that a change of the source is noticed here.
#   cmake -DINPUT=PluginInstance.cpp -DOUTPUT=patched.cpp -P PlantDoubledSeekComplete.cmake
file(READ ${INPUT} source)
set(line "    DeliverPlaybackEvent(BROWSER_EVENTS[index]);\n")
string(FIND "${source}" "${line}" at)
if(at LESS 0)
    message(FATAL_ERROR "${INPUT} no longer has the line to patch: ${line}")
endif()
string(REPLACE "${line}" "${line}    if (BROWSER_EVENTS[index] == OVB_EVENT_SEEK_COMPLETE) {\n        DeliverPlaybackEvent(OVB_EVENT_SEEK_COMPLETE);\n    }\n" source "${source}")
file(WRITE ${OUTPUT}.new "${source}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
