# Runs a Qt Test program, or one part of it (PARTS given: testparts.cmake),
# with a temporary folder of its own as TMPDIR: what the program and the
# children it starts leave there (a program listing its rows ends without
# its destructors, a child a test kills leaves its private home) goes with
# the folder when the run ends, and nothing stays behind in /tmp. A folder
# with a mount left inside it is not removed.
#   -DTEST=program [-DPART=k -DPARTS=n] -P testrun.cmake
string(MD5 key "${TEST}")
string(SUBSTRING "${key}" 0 12 key)
get_filename_component(name "${TEST}" NAME)
set(tmp "/tmp/morvantix-${name}-${key}-${PART}")

function(remove_scratch)
  if(EXISTS /proc/self/mounts)
    file(STRINGS /proc/self/mounts mounts)
    foreach(mount IN LISTS mounts)
      string(REGEX REPLACE "^[^ ]+ ([^ ]+) .*$" "\\1" point "${mount}")
      if(point MATCHES "^${tmp}(/|$)")
        message("${tmp} is kept: ${point} is mounted inside it")
        return()
      endif()
    endforeach()
  endif()
  file(REMOVE_RECURSE "${tmp}")
endfunction()

remove_scratch()
file(MAKE_DIRECTORY "${tmp}")
set(ENV{TMPDIR} "${tmp}")
set(failure "")
if(PARTS)
  include(${CMAKE_CURRENT_LIST_DIR}/testparts.cmake)
else()
  execute_process(COMMAND ${TEST} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    set(failure "${TEST} failed (${result})")
  endif()
endif()
remove_scratch()
if(failure)
  message(FATAL_ERROR "${failure}")
endif()
