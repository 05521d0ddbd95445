# SPDX-License-Identifier: MIT
# Renders the demo's timeline page in headless Chromium and checks what it
# shows: both elements' lanes, the player handed to the second element at
# the time its "play" ran, the second element's events; keeps a screenshot.
#   -DVBHOST=path [-DEMULATOR=path] -DSCENARIO=demo.vbs -DWORK=dir -DSCREENSHOT=png
#   [-DPNG_TRANSITION=path] the screenshot's pixels checked too
# Prints "skipped: ..." (the test's skip expression) when Chromium is absent.
find_program(CHROMIUM NAMES chromium chromium-browser google-chrome)
if(NOT CHROMIUM)
    message("skipped: no chromium to render the timeline (Debian: apt-get install chromium)")
    return()
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(artifacts ${SCREENSHOT} DIRECTORY)
file(MAKE_DIRECTORY ${artifacts})
set(page ${WORK}/demo.html)
execute_process(COMMAND ${EMULATOR} ${VBHOST} --quiet --speedup 10 --timeline ${page} --trace ${WORK}/demo.json run ${SCENARIO}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "vbhost failed (${status}):\n${out}\n${err}")
endif()

set(flags --headless --disable-gpu --disable-background-networking --disable-component-update --disable-sync
    --no-first-run --hide-scrollbars --user-data-dir=${WORK}/profile)
execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
if(user STREQUAL "0")
    list(APPEND flags --no-sandbox)
endif()
# A browser that fails to start on a loaded machine gets a second go;
# what it renders is checked only once.
foreach(attempt 1 2)
    execute_process(COMMAND ${CHROMIUM} ${flags} --dump-dom file://${page}
        RESULT_VARIABLE status OUTPUT_VARIABLE dom ERROR_VARIABLE chromiumErrors TIMEOUT 120)
    if(status EQUAL 0 AND dom MATCHES "<svg")
        break()
    endif()
    message("chromium attempt ${attempt} did not render ${page} (${status}):\n${chromiumErrors}")
endforeach()
if(NOT status EQUAL 0 OR NOT dom MATCHES "<svg")
    message(FATAL_ERROR "chromium did not render ${page}")
endif()
file(WRITE ${WORK}/rendered.html "${dom}")

# A macro, so that the caller sees CMAKE_MATCH_n.
macro(require what regex)
    if(NOT dom MATCHES "${regex}")
        message(FATAL_ERROR "the rendered page lacks ${what} (${regex}); see ${WORK}/rendered.html")
    endif()
endmacro()

# The lanes, and the part of the page that is the second element's lane.
require("the first element's lane" "<g class=\"lane element\" data-element=\"first\">")
require("the second element's lane" "<g class=\"lane element\" data-element=\"second\">")
string(FIND "${dom}" "<g class=\"lane element\" data-element=\"second\">" start)
string(SUBSTRING "${dom}" ${start} -1 lane)
string(FIND "${lane}" "<g class=\"lane script\">" end)
string(SUBSTRING "${lane}" 0 ${end} lane)
foreach(event "seek complete" "playback end" "video resize")
    if(NOT lane MATCHES "data-type=\"${event}\"")
        message(FATAL_ERROR "the second element's lane shows no '${event}' event")
    endif()
endforeach()

# A decimal number as an integer of thousandths (CMake's math has no
# fractions): "402.8125" -> 402812.
function(thousandths variable value)
    if(NOT value MATCHES "^([0-9]+)(\\.([0-9]*))?$")
        message(FATAL_ERROR "not a number: '${value}'")
    endif()
    string(SUBSTRING "${CMAKE_MATCH_3}000" 0 3 fraction)
    math(EXPR result "${CMAKE_MATCH_1} * 1000 + 1${fraction} - 1000")
    set(${variable} ${result} PARENT_SCOPE)
endfunction()

# The hand-over: the page's time, and where it is drawn, against the trace's
# record of "play second".
file(READ ${WORK}/demo.json trace)
string(JSON count LENGTH "${trace}" records)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON text ERROR_VARIABLE none GET "${trace}" records ${index} text)
    if(text STREQUAL "play second -> 0")
        string(JSON playStart GET "${trace}" records ${index} ms)
        string(JSON playEnd GET "${trace}" records ${index} endMs)
    endif()
endforeach()
if(NOT DEFINED playStart)
    message(FATAL_ERROR "the trace has no record of 'play second -> 0'")
endif()
thousandths(playStart ${playStart})
thousandths(playEnd ${playEnd})
require("the hand-over to second" "<g class=\"handover\" data-element=\"second\" data-ms=\"([0-9.]+)\">")
set(handoverText ${CMAKE_MATCH_1})
thousandths(handover ${handoverText})
if(handover LESS playStart OR handover GREATER playEnd)
    message(FATAL_ERROR "the hand-over is drawn at ${handoverText} ms, 'play second' ran from ${playStart} to ${playEnd} thousandths of a ms")
endif()
require("the first element's ownership ending at the hand-over"
    "class=\"owner mark\"[^>]*data-end-ms=\"${handoverText}\" data-element=\"first\"")
require("the second element's ownership band"
    "<rect class=\"owner mark\" x=\"([0-9.]+)\"[^>]*data-start-ms=\"${handoverText}\"[^>]*data-element=\"second\"")
thousandths(drawnAt ${CMAKE_MATCH_1})
require("the page's scale" "data-end-ms=\"([0-9.]+)\" data-left=\"([0-9.]+)\" data-plot-width=\"([0-9.]+)\"")
thousandths(endMs ${CMAKE_MATCH_1})
thousandths(left ${CMAKE_MATCH_2})
thousandths(plot ${CMAKE_MATCH_3})
math(EXPR expected "${left} + ${handover} * ${plot} / ${endMs}")
math(EXPR difference "${drawnAt} - ${expected}")
if(difference GREATER 200 OR difference LESS -200)
    message(FATAL_ERROR "the hand-over band starts at x=${drawnAt}/1000, expected x=${expected}/1000")
endif()

execute_process(COMMAND ${CHROMIUM} ${flags} --window-size=1640,900 --screenshot=${SCREENSHOT} file://${page}
    RESULT_VARIABLE status ERROR_VARIABLE chromiumErrors TIMEOUT 120)
file(SIZE ${SCREENSHOT} bytes)
if(NOT status EQUAL 0 OR bytes LESS 20000)
    message(FATAL_ERROR "no screenshot of the timeline (${status}, ${bytes} bytes):\n${chromiumErrors}")
endif()

# What one sees: in the player lane's row of owners the first element's
# colour gives way to the second's at the hand-over band's x (the page's
# body margin and the picture's border, 17 pixels, to its left).
if(NOT PNG_TRANSITION)
    message(STATUS "timeline rendered; screenshot ${SCREENSHOT}; its pixels unchecked (png_transition needs zlib)")
    return()
endif()
require("the first element's colour" "<rect class=\"owner mark\"[^>]*fill=\"#([0-9a-f]+)\"[^>]*data-element=\"first\"")
set(firstColour ${CMAKE_MATCH_1})
require("the second element's colour" "<rect class=\"owner mark\"[^>]*fill=\"#([0-9a-f]+)\"[^>]*data-element=\"second\"")
set(secondColour ${CMAKE_MATCH_1})
execute_process(COMMAND ${PNG_TRANSITION} ${SCREENSHOT} ${firstColour} ${secondColour}
    RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT found MATCHES "^([0-9]+) ([0-9]+)")
    message(FATAL_ERROR "the screenshot shows no hand-over from #${firstColour} to #${secondColour} (${status}) ${errors}")
endif()
math(EXPR seen "${CMAKE_MATCH_1} * 1000")
math(EXPR offBy "${seen} - 17000 - ${drawnAt}")
if(offBy GREATER 2000 OR offBy LESS -2000)
    message(FATAL_ERROR "the screenshot hands over at pixel ${CMAKE_MATCH_1}, the page at x=${drawnAt}/1000 + 17")
endif()
message(STATUS "timeline rendered; screenshot ${SCREENSHOT}; hand-over seen at pixel ${CMAKE_MATCH_1}")
