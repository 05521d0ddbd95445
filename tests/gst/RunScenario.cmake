# SPDX-License-Identifier: MIT
# Runs one scenario template through vbhost on a player library:
#   cmake -DVBHOST=path -DPLAYER_LIB=path -DTEMPLATE=file.vbs -DOUT=file.vbs
#         -DMEDIA="CLIP=url|OTHER=url|..." [-DARGS=a;b] -P RunScenario.cmake
# Each @NAME@ of the template becomes the URL given for NAME, so that the
# same flows run on the simulator's URLs and on real clips.
file(READ ${TEMPLATE} text)
string(REPLACE "|" ";" pairs "${MEDIA}")
foreach(pair IN LISTS pairs)
    string(REGEX MATCH "^([A-Z]+)=(.*)$" matched "${pair}")
    string(REPLACE "@${CMAKE_MATCH_1}@" "${CMAKE_MATCH_2}" text "${text}")
endforeach()
if(text MATCHES "@[A-Z]+@")
    message(FATAL_ERROR "${TEMPLATE}: no URL given for ${CMAKE_MATCH_0}")
endif()
file(WRITE ${OUT} "${text}")
separate_arguments(ARGS)
execute_process(COMMAND ${VBHOST} --player-lib ${PLAYER_LIB} ${ARGS} run ${OUT}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "vbhost exit status ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
message("${out}")
