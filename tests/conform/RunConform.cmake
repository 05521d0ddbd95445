# SPDX-License-Identifier: MIT
# Runs vornconform and checks its exit status, what it wrote, and that
# exactly the expected checks failed, on its lines and in its JUnit file.
#   -DCONFORM=path -DLIBRARY=path -DSTATUS=n [-DFAULT=name] [-DFAILURES=a;b]
#   [-DARGS=a;b] [-DSTDOUT=regex] [-DSTDERR=regex] -DJUNIT=path

# The names that `pattern` finds in `text`, its first group being the name, sorted.
function(matched_names pattern text result)
    string(REGEX MATCHALL "${pattern}" matches "${text}")
    set(names)
    foreach(match IN LISTS matches)
        string(REGEX REPLACE "${pattern}" "\\1" name "${match}")
        list(APPEND names ${name})
    endforeach()
    list(SORT names)
    set(${result} "${names}" PARENT_SCOPE)
endfunction()

set(command ${EMULATOR} ${CONFORM})
if(LIBRARY)
    list(APPEND command --player-lib ${LIBRARY})
endif()
if(FAULT)
    set(ENV{VORNBROKEN_FAULT} ${FAULT})
endif()
file(REMOVE ${JUNIT})
execute_process(COMMAND ${command} ${ARGS} --junit ${JUNIT}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(context "stdout:\n${out}\nstderr:\n${err}")
if(NOT status STREQUAL STATUS)
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${context}")
endif()
if(STDERR AND NOT err MATCHES "${STDERR}")
    message(FATAL_ERROR "standard error does not match '${STDERR}'\n${context}")
endif()
if(STDOUT AND NOT out MATCHES "${STDOUT}")
    message(FATAL_ERROR "standard output does not match '${STDOUT}'\n${context}")
endif()
if(STATUS EQUAL 2 OR NOT LIBRARY)
    return()
endif()

# The last line is the summary; each failed line names its check.
if(NOT out MATCHES "\n[0-9]+ passed, [0-9]+ failed(, [0-9]+ skipped)?\n$")
    message(FATAL_ERROR "the last line is not the summary\n${context}")
endif()
# A line break before the first line: with a library that never loaded
# the first check's line is the first of all.
matched_names("\n([a-z][a-z_@0-9]*) +failed" "\n${out}" failed)
set(expected ${FAILURES})
list(SORT expected)
if(NOT "${failed}" STREQUAL "${expected}")
    message(FATAL_ERROR "failed checks: '${failed}', expected: '${expected}'\n${context}")
endif()

# The JUnit file: one test case per line, the same failures.
file(READ ${JUNIT} xml)
string(REGEX MATCHALL "<testcase " cases "${xml}")
string(REGEX MATCHALL "\n[a-z][a-z_@0-9]* +(passed|failed|skipped)" results "\n${out}")
list(LENGTH cases case_count)
list(LENGTH results result_count)
if(NOT case_count EQUAL result_count)
    message(FATAL_ERROR "${case_count} test cases in ${JUNIT} for ${result_count} lines\n${xml}")
endif()
matched_names("name=\"([a-z_@0-9]+)\" time=\"[0-9.]+\">\n    <failure" "${xml}" junit_failed)
if(NOT "${junit_failed}" STREQUAL "${expected}")
    message(FATAL_ERROR "failures in ${JUNIT}: '${junit_failed}', expected: '${expected}'\n${xml}")
endif()
if(out MATCHES " skipped: " AND NOT xml MATCHES "<skipped message=\"")
    message(FATAL_ERROR "skipped checks without a skipped element in ${JUNIT}\n${xml}")
endif()
