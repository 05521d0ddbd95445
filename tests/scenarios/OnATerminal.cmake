# SPDX-License-Identifier: MIT
# vbhost on a terminal (a pseudo-terminal from script(1)): the plug-in's
# lines go to a log file that vbhost names, not between the progress
# lines, and each element has a progress line of its own.
#   -DVBHOST=path [-DEMULATOR=path] -DSCENARIO=demo.vbs -DWORK=dir
find_program(SCRIPT_TOOL script)
if(NOT SCRIPT_TOOL)
    message("skipped: no script(1) to make a terminal")
    return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{TMPDIR} ${WORK})
# One shell command line: the emulator's words (a list) joined by blanks.
string(REPLACE ";" " " emulator "${EMULATOR}")
execute_process(COMMAND ${SCRIPT_TOOL} -qec "${emulator} ${VBHOST} --speedup 10 run ${SCENARIO}" /dev/null
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "vbhost on a terminal failed (${status}):\n${out}\n${err}")
endif()
if(NOT out MATCHES "the plug-in's diagnostic lines go to (${WORK}/vbhost-[0-9]+\\.log)")
    message(FATAL_ERROR "vbhost did not say where the plug-in's lines go:\n${out}")
endif()
set(log ${CMAKE_MATCH_1})
file(READ ${log} logged)
if(NOT logged MATCHES "\\[INFO\\] ")
    message(FATAL_ERROR "the log file ${log} lacks the plug-in's lines")
endif()
if(out MATCHES "\\[(INFO|DEBUG|VERBOSE|ERROR)\\] ")
    message(FATAL_ERROR "the plug-in's lines reached the terminal:\n${out}")
endif()
# Both elements' progress lines drawn as one block: the second right
# below the first, each with its own last event.
if(NOT out MATCHES "first \\[[-#?]+\\] [^\r\n]*\r?\nsecond \\[[-#?]+\\] ")
    message(FATAL_ERROR "no block of one progress line per element:\n${out}")
endif()
