# Checks that the Windows branch of every source that has one compiles:
# each such file is parsed by the mingw-w64 compiler (-fsyntax-only) against
# this system's Qt headers, with _WIN32 and Q_OS_WIN defined by the compiler.
#   -DCOMPILER=... -DSOURCE_DIR=... -DINCLUDES=a|b|... -P windows_syntax.cmake
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/forms/*.cpp
  ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/queue/*.cpp)
set(flags -std=c++17 -fsyntax-only -fPIC -DMORVANTIX_VERSION="0")
string(REPLACE "|" ";" INCLUDES "${INCLUDES}")
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()
set(checked 0)
set(failed)
foreach(source ${sources})
  file(STRINGS ${SOURCE_DIR}/${source} branch REGEX "_WIN32|Q_OS_WIN")
  if(NOT branch)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  execute_process(COMMAND ${COMPILER} ${flags} ${SOURCE_DIR}/${source}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message("${source}:\n${errors}")
    list(APPEND failed ${source})
  endif()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no source with a Windows branch found under ${SOURCE_DIR}")
endif()
if(failed)
  message(FATAL_ERROR "the Windows branch does not compile: ${failed}")
endif()
message("${checked} sources with a Windows branch compile for Windows")
