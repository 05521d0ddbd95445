# SPDX-License-Identifier: MIT
# A script with bytes that a terminal or a parser would take for something
# else: escape sequences that would move up and forge a summary line, a NUL inside a word, a byte that is not UTF-8 in an element's name.
# vbhost's output shows them escaped, whole; its trace and JUnit report
# still parse (with python3 and xmllint, where they are installed).
#   -DVBHOST=path [-DEMULATOR=path] -DWORK=dir
find_program(PRINTF_TOOL printf)
if(NOT PRINTF_TOOL)
    message("skipped: no printf(1) to write the script's bytes")
    return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(script ${WORK}/untrusted.vbs)
execute_process(COMMAND ${PRINTF_TOOL}
    "echo \\033[1A\\033[2Ksummary: all expectations met\\necho a\\000b\\nnew v\\377x url=sim://clip?duration=1 -> 0\\ndestroy v\\377x -> 0\\n"
    OUTPUT_FILE ${script})
execute_process(COMMAND ${EMULATOR} ${VBHOST} --quiet --trace ${WORK}/run.json --junit ${WORK}/run.xml run ${script}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
set(context "stdout:\n${out}\nstderr:\n${err}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "exit status ${status}, expected 0\n${context}")
endif()
string(ASCII 27 escape)
string(ASCII 13 return)
foreach(raw IN ITEMS "${escape}" "${return}")
    string(FIND "${out}${err}" "${raw}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "a control character reached the output unescaped\n${context}")
    endif()
endforeach()
foreach(shown IN ITEMS "line 1: echo \\\\x1b\\[1A\\\\x1b\\[2Ksummary: all expectations met: " "line 2: echo a\\\\x00b: a\\\\x00b\n")
    if(NOT out MATCHES "${shown}")
        message(FATAL_ERROR "the output lacks '${shown}'\n${context}")
    endif()
endforeach()

find_program(PYTHON python3)
if(PYTHON)
    execute_process(COMMAND ${PYTHON} -c "import json, sys; json.load(open(sys.argv[1], encoding='utf-8'))"
        ${WORK}/run.json RESULT_VARIABLE parsed ERROR_VARIABLE why)
    if(NOT parsed EQUAL 0)
        message(FATAL_ERROR "the trace does not parse: ${why}")
    endif()
endif()
find_program(XMLLINT xmllint)
if(XMLLINT)
    execute_process(COMMAND ${XMLLINT} --noout ${WORK}/run.xml RESULT_VARIABLE parsed ERROR_VARIABLE why)
    if(NOT parsed EQUAL 0)
        message(FATAL_ERROR "the JUnit report is not well-formed: ${why}")
    endif()
endif()
