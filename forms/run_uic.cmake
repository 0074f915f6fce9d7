execute_process(COMMAND ${UIC} ${INPUT} -o ${OUTPUT}
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT "${err}" STREQUAL "")
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "uic failed on ${INPUT}:\n${err}${out}")
endif()
