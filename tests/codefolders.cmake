# Helpers of the checks that read the sources (layers.cmake, format.cmake,
# joblists.cmake).
#
# code_folders(VAR): the top folders of SOURCE_DIR that hold code: every
# folder but a hidden one and a build folder (one with a CMakeCache.txt).
function(code_folders var)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
  set(folders)
  foreach(entry ${entries})
    if(IS_DIRECTORY ${SOURCE_DIR}/${entry} AND NOT entry MATCHES "^\\."
       AND NOT EXISTS ${SOURCE_DIR}/${entry}/CMakeCache.txt)
      list(APPEND folders ${entry})
    endif()
  endforeach()
  set(${var} ${folders} PARENT_SCOPE)
endfunction()

# fail_on_problems(): stops the check with the list of problems, one to a
# line, when there is one.
macro(fail_on_problems)
  if(problems)
    string(REPLACE ";" "\n" text "${problems}")
    message(FATAL_ERROR "${text}")
  endif()
endmacro()
