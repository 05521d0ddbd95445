# SPDX-License-Identifier: MIT
# Renders the timeline page that vbhost draws from a log alone in headless
# Chromium and checks what it shows: the log's two elements as lanes, the
# player handed over to the second, its events, the [ERROR] line as a
# failure on its lane, and the axis said to be the log's lines (or, for a
# log with times, time); keeps a screenshot.
#   -DVBHOST=path [-DEMULATOR=path] -DSCENARIO=demo.vbs -DWORK=dir -DSCREENSHOT=png [-DTIMED=1]
# Prints "skipped: ..." (the test's skip expression) when Chromium is absent.
include(${CMAKE_CURRENT_LIST_DIR}/../harness/chromium/Chromium.cmake)
chromium_test_start()
set(log ${WORK}/box.log)
set(page ${WORK}/box.html)
set(ENV{VIDEOBACKEND_LOG_LEVEL} verbose)
execute_process(COMMAND ${EMULATOR} ${VBHOST} --speedup 10 --log ${log} run ${SCENARIO}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
unset(ENV{VIDEOBACKEND_LOG_LEVEL})
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the scenario that writes the log failed (${status}):\n${out}\n${err}")
endif()
# The player's error as the plug-in reports it, on the second element's URL.
file(STRINGS ${log} lines)
list(LENGTH lines count)
list(INSERT lines 130 "[ERROR] void PlaybackController::PlaybackEventCallback(vornstbapi_playbackState, vornstbapi_playbackState, vornstbapi_playbackEvent): player reported 'error media read failed' for 'sim://feature?duration=20'")
set(text)
set(index 0)
foreach(line IN LISTS lines)
    math(EXPR index "${index} + 1")
    if(TIMED)
        math(EXPR fraction "1000000 + ${index} * 20000 % 1000000")
        math(EXPR seconds "${index} * 20000 / 1000000")
        string(SUBSTRING ${fraction} 1 6 fraction)
        string(APPEND text "${seconds}.${fraction} dispatch ")
    endif()
    string(APPEND text "${line}\n")
endforeach()
file(WRITE ${log} "${text}")

execute_process(COMMAND ${EMULATOR} ${VBHOST} timeline --from-log ${log} -o ${page}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "vbhost timeline failed (${status}):\n${out}\n${err}")
endif()

chromium_dom(dom ${page})
file(WRITE ${WORK}/rendered.html "${dom}")

macro(refuse what regex)
    if(dom MATCHES "${regex}")
        message(FATAL_ERROR "the rendered page shows ${what} (${regex}); see ${WORK}/rendered.html")
    endif()
endmacro()

require("the first element's lane" "<g class=\"lane element\" data-element=\"v1\">")
require("the second element's lane" "<g class=\"lane element\" data-element=\"v2\">")
require("the hand-over to the second element" "<g class=\"handover\" data-element=\"v2\"")
second_lane(lane v2)
if(NOT lane MATCHES "player reported 'error media read failed'")
    message(FATAL_ERROR "the second element's lane does not show the [ERROR] line")
endif()
require("the browser's play of the second element at its line" "play v2[^<]*")
# The lane of [ERROR] lines holds the log's own line.
string(FIND "${dom}" "<g class=\"lane errors\">" start)
string(SUBSTRING "${dom}" ${start} -1 errors)
string(FIND "${errors}" "</g>" end)
string(SUBSTRING "${errors}" 0 ${end} errors)
if(NOT errors MATCHES "player reported 'error media read failed'")
    message(FATAL_ERROR "the lane of [ERROR] lines does not show the log's [ERROR] line")
endif()
if(TIMED)
    refuse("an axis of lines" "the axis is the order of its lines")
else()
    require("the axis said to be the log's lines" "the log has no times: the axis is the order of its lines")
    require("ticks that count lines" "text-anchor=\"middle\">line 30</text>")
    refuse("lines counted as wall time" " wall time, ")
endif()

chromium_screenshot(${SCREENSHOT} ${page} "of the timeline" --window-size=1640,900)
message(STATUS "the log's timeline rendered; screenshot ${SCREENSHOT}")
