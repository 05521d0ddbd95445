# Runs vbhost and checks its exit status and what it wrote.
#   -DVBHOST=path -DARGS=a;b;c -DSTATUS=n [-DSTDERR=regex] [-DSTDOUT=regex] [-DINPUT=file]
separate_arguments(ARGS)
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
