# Converts the bundled example with the built converter and compares the output file byte
# for byte with the one committed next to the example.
#   cmake -DCONVERTER=... -DMODE=0 -DINPUT=... -DEXPECTED=... -DOUTPUT=... -P run_example.cmake
execute_process(COMMAND "${CONVERTER}" "${MODE}" "${INPUT}" "${OUTPUT}"
                RESULT_VARIABLE status OUTPUT_VARIABLE console)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}: ${console}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${EXPECTED}"
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${OUTPUT} differs from ${EXPECTED}")
endif()
