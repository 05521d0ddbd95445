# SPDX-License-Identifier: MIT
# Runs vbhost and checks its exit status and what it wrote.
#   -DVBHOST=path -DARGS=a;b;c -DSTATUS=n [-DSTDERR=regex] [-DSTDOUT=regex] [-DINPUT=file]
#   [-DARGS_LINE="shell-quoted arguments"] (instead of ARGS)
#   [-DONE_LINE=1] standard error must be one line only
#   [-DNO_STDERR=regex] standard error must not match
#   [-DFILE=path -DFILE_MATCHES=regex] a file that vbhost wrote
if(DEFINED ARGS_LINE)
    separate_arguments(ARGS UNIX_COMMAND "${ARGS_LINE}")
else()
    separate_arguments(ARGS)
endif()
set(input)
if(INPUT)
    set(input INPUT_FILE ${INPUT})
endif()
execute_process(COMMAND ${EMULATOR} ${VBHOST} ${ARGS} ${input}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL STATUS)
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(STDERR AND NOT err MATCHES "${STDERR}")
    message(FATAL_ERROR "standard error does not match '${STDERR}':\n${err}")
endif()
if(STDOUT AND NOT out MATCHES "${STDOUT}")
    message(FATAL_ERROR "standard output does not match '${STDOUT}':\n${out}")
endif()
if(NO_STDERR AND err MATCHES "${NO_STDERR}")
    message(FATAL_ERROR "standard error matches '${NO_STDERR}':\n${err}")
endif()
if(ONE_LINE AND NOT err MATCHES "^vbhost: [^\n]+\n$")
    message(FATAL_ERROR "standard error is not one line of vbhost's:\n${err}")
endif()
if(FILE)
    file(READ ${FILE} written)
    if(NOT written MATCHES "${FILE_MATCHES}")
        message(FATAL_ERROR "${FILE} does not match '${FILE_MATCHES}':\n${written}")
    endif()
endif()
