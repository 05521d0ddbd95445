# SPDX-License-Identifier: MIT
# Runs vbhost with the plug-in's log level and log file in its environment
# and checks the file: every line matches LINES, some line matches each regex
# of REQUIRED, and no diagnostic line reached standard error.
#   -DVBHOST=path -DEMULATOR=... "-DARGS=a b c" -DLEVEL=name -DLOG=file -DLINES=regex
#   ["-DREQUIRED=regex regex"] [-DTIME=monotonic|realtime]
separate_arguments(ARGS)
separate_arguments(REQUIRED)
file(REMOVE ${LOG})
set(time)
if(TIME)
    set(time VIDEOBACKEND_LOG_TIME=${TIME})
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env VIDEOBACKEND_LOG_LEVEL=${LEVEL} VIDEOBACKEND_LOG_FILE=${LOG} ${time}
        ${EMULATOR} ${VBHOST} ${ARGS}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "exit status ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(err MATCHES "\\[(ERROR|INFO|DEBUG|VERBOSE)\\]")
    message(FATAL_ERROR "diagnostic lines on standard error instead of ${LOG}:\n${err}")
endif()
if(NOT EXISTS ${LOG})
    message(FATAL_ERROR "${LOG} was not created")
endif()
file(STRINGS ${LOG} lines)
foreach(line IN LISTS lines)
    if(NOT line MATCHES "${LINES}")
        message(FATAL_ERROR "a line of level ${LEVEL} does not match '${LINES}': ${line}")
    endif()
endforeach()
foreach(required IN LISTS REQUIRED)
    set(found FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "${required}")
            set(found TRUE)
            break()
        endif()
    endforeach()
    if(NOT found)
        message(FATAL_ERROR "no line matches '${required}' in ${LOG}")
    endif()
endforeach()
