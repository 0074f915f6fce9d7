# Checks that the Windows branch of a source compiles: the file is parsed by
# the mingw-w64 compiler (-fsyntax-only) against this system's Qt headers,
# with _WIN32 and Q_OS_WIN defined by the compiler. CTest runs it once per
# source with such a branch (tests/windows_sources.cmake finds them).
#   -DCOMPILER=... -DSOURCE_DIR=... -DINCLUDES=a|b|... -DSOURCE=dir/file.cpp -P windows_syntax.cmake
set(flags -std=c++17 -fsyntax-only -fPIC -DMORVANTIX_VERSION="0")
string(REPLACE "|" ";" INCLUDES "${INCLUDES}")
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()
execute_process(COMMAND ${COMPILER} ${flags} ${SOURCE_DIR}/${SOURCE}
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the Windows branch of ${SOURCE} does not compile:\n${errors}")
endif()
message("the Windows branch of ${SOURCE} compiles for Windows")
