# Runs the installed checker as a user would and checks its exit status and that its
# standard output holds the expected text.
#   cmake -DPROGRAM=... "-DARGUMENTS=a|b" -DSTATUS=1 "-DEXPECT=text" -P run_check.cmake
string(REPLACE "|" ";" ARGUMENTS "${ARGUMENTS}")
execute_process(COMMAND "${PROGRAM}" ${ARGUMENTS}
                RESULT_VARIABLE status OUTPUT_VARIABLE console ERROR_VARIABLE errors)
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${console}${errors}")
endif()
string(FIND "${console}${errors}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "output lacks [${EXPECT}]:\n${console}${errors}")
endif()
