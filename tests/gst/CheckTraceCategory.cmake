# SPDX-License-Identifier: MIT
# The GStreamer player's trace in both places: GStreamer's debug log under
# its category "vorngst" (GST_DEBUG=vorngst:5, written to a file), and its
# own lines on standard error for VORNGST_TRACE in the plug-in's words.
# Plays a missing file: the open and its failure are traced at once.
#   -DVBHOST=path -DPLAYER_LIB=path -DURL=url -DWORK=dir
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(debugLog ${WORK}/gst-debug.log)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env GST_DEBUG=vorngst:5 GST_DEBUG_FILE=${debugLog} GST_DEBUG_NO_COLOR=1
        ${VBHOST} --quiet --player-lib ${PLAYER_LIB} play ${URL}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT EXISTS ${debugLog})
    message(FATAL_ERROR "GST_DEBUG_FILE ${debugLog} was not written (${status}):\n${out}\n${err}")
endif()
file(READ ${debugLog} debug)
foreach(required "INFO +vorngst .*open '${URL}'" "INFO +vorngst .*report 'stopped' 'initializing'" "DEBUG +vorngst .*message ")
    if(NOT debug MATCHES "${required}")
        message(FATAL_ERROR "GStreamer's debug log has no line matching '${required}':\n${debug}")
    endif()
endforeach()
if(debug MATCHES "\\[vorngst\\]")
    message(FATAL_ERROR "the trace's own lines went to GStreamer's debug log:\n${debug}")
endif()

foreach(case "info|0" "none|1" "loud|2")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 level)
    list(GET case 1 expected)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env VORNGST_TRACE=${level}
            ${VBHOST} --log - --player-lib ${PLAYER_LIB} play ${URL}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(seen 0)
    if(err MATCHES "\\[vorngst\\] open '")
        set(seen 0)
    elseif(err MATCHES "\\[vorngst\\] VORNGST_TRACE='loud' ignored: expected none, error, info, debug, verbose or 0 to 2\n")
        set(seen 2)
    else()
        set(seen 1)
    endif()
    if(NOT seen EQUAL expected)
        message(FATAL_ERROR "VORNGST_TRACE=${level}: standard error is not as expected (case ${expected}, seen ${seen}):\n${err}")
    endif()
endforeach()
message(STATUS "the trace reaches GStreamer's debug log and standard error")
