# SPDX-License-Identifier: MIT
# vbhost's --timeout counts from the start, and says what vbhost waited
# for: a script FIFO that no one opens for writing, and a standard input
# that never ends (a writer that keeps it open and writes nothing).
#   -DVBHOST=path [-DEMULATOR=path] -DWORK=dir
find_program(MKFIFO mkfifo)
find_program(SHELL_TOOL sh)
if(NOT MKFIFO OR NOT SHELL_TOOL)
    message("skipped: no mkfifo or sh")
    return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(fifo ${WORK}/script.fifo)
execute_process(COMMAND ${MKFIFO} ${fifo} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
    message("skipped: mkfifo failed")
    return()
endif()

# expect_time_out(description regex command...): the command holds no ";"
function(expect_time_out what expected)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
    if(NOT status STREQUAL "3" OR NOT err MATCHES "${expected}")
        message(FATAL_ERROR "${what}: exit status ${status}, expected 3 and standard error matching '${expected}'\n"
            "stdout:\n${out}\nstderr:\n${err}")
    endif()
endfunction()

expect_time_out("a FIFO without a writer"
    "^vbhost: time-out after 0.3 s while reading the script [^\n]*script.fifo: its end has not come\n$"
    ${EMULATOR} ${VBHOST} --quiet --timeout 0.3 run ${fifo})
# Descriptor 3 holds the FIFO open for writing (opening it read-write does
# not block), so the read of standard input waits for ever.
expect_time_out("standard input that never ends"
    "^vbhost: time-out after 0.3 s while reading the script <stdin>: its end has not come\n$"
    ${SHELL_TOOL} -c "exec 3<>\"$0\" && exec \"$@\" <\"$0\"" ${fifo} ${EMULATOR} ${VBHOST} --quiet --timeout 0.3 run -)
