# Checks that the compile-time check of a failure table (engine/errorscan.h,
# failuretable::wellFormedTable) refuses a row that can never match a line:
# tests/failuretable/unmatchable.cpp is parsed (-fsyntax-only) once per case;
# case 0, a row whose keyword stands in its pattern, must compile, and every
# other case must fail on that file's static_assert.
#   -DCOMPILER=... -DINCLUDES=a|b|... -DSOURCE=.../unmatchable.cpp -P failuretable.cmake
include(${CMAKE_CURRENT_LIST_DIR}/codefolders.cmake)
set(cases 1 "a keyword taken from an escape"
          2 "a keyword over an optional character"
          3 "a keyword in an optional group"
          4 "a keyword in a class")
set(flags -std=c++17 -fsyntax-only -fPIC)
string(REPLACE "|" ";" INCLUDES "${INCLUDES}")
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()
set(refusal "the check of the failure table refuses this row")

execute_process(COMMAND ${COMPILER} ${flags} -DMORVANTIX_CASE=0 ${SOURCE}
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the well-formed row of ${SOURCE} does not compile:\n${errors}")
endif()
set(problems)
list(LENGTH cases length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} case)
  list(GET cases ${j} name)
  execute_process(COMMAND ${COMPILER} ${flags} -DMORVANTIX_CASE=${case} ${SOURCE}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(result EQUAL 0)
    list(APPEND problems "case ${case} (${name}) compiles")
  elseif(NOT errors MATCHES "${refusal}")
    list(APPEND problems "case ${case} (${name}) fails for another reason:\n${errors}")
  else()
    message("refused: ${name}")
  endif()
endforeach()
fail_on_problems()
