# SPDX-License-Identifier: MIT
# Renders the demo's timeline page in headless Chromium at two window
# widths and checks what it shows: both elements' lanes, the player handed
# to the second element at the time its "play" ran, the second element's
# events, each command's value, the player library's calls and the
# plug-in's [ERROR] line in their lanes, a table row per script line, the
# script's path in the title as it was given; at each width the page
# without a horizontal scroll bar, no label cut off, and in the screenshot
# the owner's colour changing where the page says; keeps the screenshots.
#   -DVBHOST=path [-DEMULATOR=path] -DSCENARIO=demo.vbs -DSOURCE_DIR=dir -DWORK=dir -DSCREENSHOT=png
#   [-DPNG_TRANSITION=path] the screenshots' pixels checked too
# Prints "skipped: ..." (the test's skip expression) when Chromium is absent.
include(${CMAKE_CURRENT_LIST_DIR}/../harness/chromium/Chromium.cmake)
chromium_test_start()
set(page ${WORK}/demo.html)
# The script named as a user in the source tree names it. An unknown log
# level makes the plug-in write one [ERROR] line at its start; --quiet
# sends its lines through vbhost, which reads them.
file(RELATIVE_PATH script ${SOURCE_DIR} ${SCENARIO})
execute_process(COMMAND ${CMAKE_COMMAND} -E env VIDEOBACKEND_LOG_LEVEL=loud
        ${EMULATOR} ${VBHOST} --quiet --speedup 10 --timeline ${page} --trace ${WORK}/demo.json run ${script}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "vbhost failed (${status}):\n${out}\n${err}")
endif()

chromium_dom(dom ${page} --window-size=1640,1000)
file(WRITE ${WORK}/rendered.html "${dom}")

require("the script's path as given in its title" "<title>vbhost timeline: ${script}</title>")
# The lanes, and the part of the page that is the second element's lane.
require("the first element's lane" "<g class=\"lane element\" data-element=\"first\">")
require("the second element's lane" "<g class=\"lane element\" data-element=\"second\">")
second_lane(lane second)
# Each command's value, in its tooltip at least.
foreach(valued "seek second 15" "volume second 0.5" "rect second 100 50 640 360" "volume first 0.8"
        "rect first 0 0 1280 720")
    require("the value of '${valued}'" "<title>[^<]*demo.vbs:[0-9]+: ${valued} -&gt; 0")
endforeach()
require("the calls into the player library"
    "<g class=\"lane calls\">.*<title>[^<]*play\\('sim://trailer\\?duration=30'\\) = 0[^<]*</title>.*<g class=\"lane errors\">")
require("the [ERROR] line in its lane"
    "<g class=\"lane errors\">.*<g class=\"logerror\"[^>]*><title>[0-9.]+ s \\[ERROR\\] static void LogSettings::Apply")
require("the URL cut in the middle" ">sim://trai…duration=30<title>sim://trailer\\?duration=30</title>")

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

# The hand-over: the page's time against the trace's record of "play
# second"; one table row per record of a script line.
file(READ ${WORK}/demo.json trace)
string(JSON count LENGTH "${trace}" records)
math(EXPR last "${count} - 1")
set(lines 0)
foreach(index RANGE ${last})
    string(JSON kind GET "${trace}" records ${index} kind)
    if(kind STREQUAL "command" OR kind STREQUAL "expectation")
        math(EXPR lines "${lines} + 1")
    endif()
    string(JSON text ERROR_VARIABLE none GET "${trace}" records ${index} text)
    if(text STREQUAL "play second -> 0")
        string(JSON playStart GET "${trace}" records ${index} ms)
        string(JSON playEnd GET "${trace}" records ${index} endMs)
    endif()
endforeach()
if(NOT DEFINED playStart)
    message(FATAL_ERROR "the trace has no record of 'play second -> 0'")
endif()
string(REGEX MATCHALL "<tr class=\"(met|ran|failed)\" data-line=" rows "${dom}")
list(LENGTH rows rowCount)
if(NOT rowCount EQUAL lines OR lines LESS 30)
    message(FATAL_ERROR "the table of script lines has ${rowCount} rows, the trace ${lines} script lines")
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
    "<rect class=\"owner mark\" x=\"[0-9.]+%\"[^>]*data-start-ms=\"${handoverText}\"[^>]*data-element=\"second\"")
require("the page's end" "<svg class=\"timeline\" height=\"[0-9.]+\" data-end-ms=\"([0-9.]+)\"")
thousandths(endMs ${CMAKE_MATCH_1})
require("the first element's colour" "<rect class=\"owner mark\"[^>]*fill=\"#([0-9a-f]+)\"[^>]*data-element=\"first\"")
set(firstColour ${CMAKE_MATCH_1})
require("the second element's colour" "<rect class=\"owner mark\"[^>]*fill=\"#([0-9a-f]+)\"[^>]*data-element=\"second\"")
set(secondColour ${CMAKE_MATCH_1})

# What the layout is at a width: a copy of the page with a script that
# measures it (the page itself has none), in thousandths of a pixel.
file(READ ${page} html)
string(REPLACE "</body>" "<script>
(function () {
    function box(element) { return element.getBoundingClientRect(); }
    function milli(value) { return Math.round(value * 1000); }
    var svg = box(document.querySelector('svg.timeline'));
    var left = Infinity, right = 0;
    document.querySelectorAll('svg.timeline text').forEach(function (text) {
        var b = box(text);
        if (b.width > 0) { left = Math.min(left, b.left); right = Math.max(right, b.right); }
    });
    var out = document.createElement('pre');
    out.id = 'layout';
    out.textContent = 'layout window=' + milli(window.innerWidth)
        + ' scroll=' + milli(document.documentElement.scrollWidth) + ' plotLeft=' + milli(svg.left)
        + ' plotWidth=' + milli(svg.width) + ' textLeft=' + milli(left) + ' textRight=' + milli(right)
        + ' owner=' + milli(box(document.querySelector('rect.owner[data-element=\"second\"]')).left) + ' end';
    document.body.appendChild(out);
})();
</script></body>" measured "${html}")
file(WRITE ${WORK}/measured.html "${measured}")

foreach(width 1640 900)
    chromium_dom(layout ${WORK}/measured.html --window-size=${width},1000)
    if(NOT layout MATCHES "layout window=([0-9]+) scroll=([0-9]+) plotLeft=([0-9]+) plotWidth=([0-9]+) textLeft=(-?[0-9]+) textRight=([0-9]+) owner=([0-9]+) end")
        message(FATAL_ERROR "no layout measured at ${width} px")
    endif()
    set(window ${CMAKE_MATCH_1})
    set(scroll ${CMAKE_MATCH_2})
    set(plotLeft ${CMAKE_MATCH_3})
    set(plotWidth ${CMAKE_MATCH_4})
    set(textLeft ${CMAKE_MATCH_5})
    set(textRight ${CMAKE_MATCH_6})
    set(owner ${CMAKE_MATCH_7})
    if(scroll GREATER window OR textRight GREATER window OR textLeft LESS 0)
        message(FATAL_ERROR "at ${width} px the page does not fit: window ${window}, page ${scroll}, labels from ${textLeft} to ${textRight} (thousandths of a pixel)")
    endif()
    # The plot takes what the window leaves beside the names and margins.
    math(EXPR spare "${window} - ${plotWidth}")
    if(spare GREATER 260000)
        message(FATAL_ERROR "at ${width} px the plot is ${plotWidth}/1000 px wide in a window of ${window}/1000")
    endif()
    math(EXPR expected "${plotLeft} + ${handover} * ${plotWidth} / ${endMs}")
    math(EXPR difference "${owner} - ${expected}")
    if(difference GREATER 2000 OR difference LESS -2000)
        message(FATAL_ERROR "at ${width} px the hand-over band starts at x=${owner}/1000, expected x=${expected}/1000")
    endif()

    set(shot ${SCREENSHOT})
    if(NOT width EQUAL 1640)
        string(REPLACE ".png" "-${width}.png" shot ${SCREENSHOT})
    endif()
    chromium_screenshot(${shot} ${page} "of the timeline at ${width} px" --window-size=${width},1000)
    # What one sees: in the player lane's row of owners the first element's
    # colour gives way to the second's where the page put the band.
    if(NOT PNG_TRANSITION)
        message(STATUS "timeline rendered at ${width} px; screenshot ${shot}; its pixels unchecked (png_transition needs zlib)")
        continue()
    endif()
    execute_process(COMMAND ${PNG_TRANSITION} ${shot} ${firstColour} ${secondColour}
        RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE errors)
    if(NOT status EQUAL 0 OR NOT found MATCHES "^([0-9]+) ([0-9]+)")
        message(FATAL_ERROR "the screenshot at ${width} px shows no hand-over from #${firstColour} to #${secondColour} (${status}) ${errors}")
    endif()
    math(EXPR seen "${CMAKE_MATCH_1} * 1000")
    math(EXPR offBy "${seen} - ${owner}")
    if(offBy GREATER 2000 OR offBy LESS -2000)
        message(FATAL_ERROR "the screenshot at ${width} px hands over at pixel ${CMAKE_MATCH_1}, the page at x=${owner}/1000")
    endif()
    message(STATUS "timeline at ${width} px: screenshot ${shot}; hand-over seen at pixel ${CMAKE_MATCH_1}")
endforeach()
