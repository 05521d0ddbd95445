# SPDX-License-Identifier: MIT
# Headless Chromium for the tests (cmake -P scripts, given WORK and
# SCREENSHOT) that look at vbhost's timeline pages as people would: the
# DOM after the page ran, and a screenshot. Each run has a profile of its
# own in ${WORK}/profile.
find_program(CHROMIUM NAMES chromium chromium-browser google-chrome)

# chromium_test_start(): without Chromium, ends the calling script saying
# it is skipped (the tests' skip expression); else makes WORK afresh and
# the folder of SCREENSHOT. A macro, so that its return() ends the script.
macro(chromium_test_start)
    if(NOT CHROMIUM)
        message("skipped: no chromium to render the timeline (Debian: apt-get install chromium)")
        return()
    endif()
    file(REMOVE_RECURSE ${WORK})
    file(MAKE_DIRECTORY ${WORK})
    get_filename_component(artifacts ${SCREENSHOT} DIRECTORY)
    file(MAKE_DIRECTORY ${artifacts})
endmacro()

set(flags --headless --disable-gpu --disable-background-networking --disable-component-update --disable-sync
    --no-first-run --hide-scrollbars --user-data-dir=${WORK}/profile)
execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
if(user STREQUAL "0")
    list(APPEND flags --no-sandbox)
endif()

# chromium_dom(variable file [option...]): the page's DOM after Chromium
# ran it. A browser that fails to start on a loaded machine gets a second
# go; what it renders is checked only once.
function(chromium_dom variable file)
    foreach(attempt 1 2)
        execute_process(COMMAND ${CHROMIUM} ${flags} ${ARGN} --dump-dom file://${file}
            RESULT_VARIABLE status OUTPUT_VARIABLE dom ERROR_VARIABLE chromiumErrors TIMEOUT 120)
        if(status EQUAL 0 AND dom MATCHES "<svg")
            break()
        endif()
        message("chromium attempt ${attempt} did not render ${file} (${status}):\n${chromiumErrors}")
    endforeach()
    if(NOT status EQUAL 0 OR NOT dom MATCHES "<svg")
        message(FATAL_ERROR "chromium did not render ${file}")
    endif()
    set(${variable} "${dom}" PARENT_SCOPE)
endfunction()

# chromium_screenshot(png file what [option...]): the page's screenshot,
# failing with "no screenshot <what>" unless Chromium wrote one.
function(chromium_screenshot png file what)
    execute_process(COMMAND ${CHROMIUM} ${flags} ${ARGN} --screenshot=${png} file://${file}
        RESULT_VARIABLE status ERROR_VARIABLE chromiumErrors TIMEOUT 120)
    file(SIZE ${png} bytes)
    if(NOT status EQUAL 0 OR bytes LESS 20000)
        message(FATAL_ERROR "no screenshot ${what} (${status}, ${bytes} bytes):\n${chromiumErrors}")
    endif()
endfunction()

# require(what regex): the rendered page in dom must match. A macro, so
# that the caller sees CMAKE_MATCH_n.
macro(require what regex)
    if(NOT dom MATCHES "${regex}")
        message(FATAL_ERROR "the rendered page lacks ${what} (${regex}); see ${WORK}/rendered.html")
    endif()
endmacro()

# second_lane(variable element): the part of the rendered page in dom that
# is the second element's lane, which must show its events.
function(second_lane variable element)
    string(FIND "${dom}" "<g class=\"lane element\" data-element=\"${element}\">" start)
    string(SUBSTRING "${dom}" ${start} -1 lane)
    string(FIND "${lane}" "<g class=\"lane script\">" end)
    string(SUBSTRING "${lane}" 0 ${end} lane)
    foreach(event "seek complete" "playback end" "video resize")
        if(NOT lane MATCHES "data-type=\"${event}\"")
            message(FATAL_ERROR "the second element's lane shows no '${event}' event")
        endif()
    endforeach()
    set(${variable} "${lane}" PARENT_SCOPE)
endfunction()
