# Runs the converter as a user would and checks its exit status, its exact standard output
# and, where given, the output file it leaves.
#   cmake -DPROGRAM=... "-DARGUMENTS=a|b|c" -DSTATUS=0 -DSTDOUT=expected.txt
#         [-DOUTPUT=written.afb -DEXPECTED_OUTPUT=expected.afb | -DOUTPUT=path -DNO_OUTPUT=ON]
#         -P run_cli.cmake
if(DEFINED OUTPUT)
  file(REMOVE "${OUTPUT}")
endif()
string(REPLACE "|" ";" ARGUMENTS "${ARGUMENTS}")
execute_process(COMMAND "${PROGRAM}" ${ARGUMENTS}
                RESULT_VARIABLE status OUTPUT_VARIABLE console)
file(READ "${STDOUT}" expected)
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}")
endif()
if(NOT console STREQUAL expected)
  message(FATAL_ERROR "standard output:\n[${console}]\nexpected:\n[${expected}]")
endif()
if(DEFINED EXPECTED_OUTPUT)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${EXPECTED_OUTPUT}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${OUTPUT} differs from ${EXPECTED_OUTPUT}")
  endif()
endif()
if(NO_OUTPUT AND EXISTS "${OUTPUT}")
  message(FATAL_ERROR "${OUTPUT} was created")
endif()
