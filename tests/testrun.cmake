# Runs a Qt Test program, or one part of it (PARTS given: testparts.cmake),
# with a temporary folder of its own as TMPDIR: what the program and the
# children it starts leave there (a program listing its rows ends without
# its destructors, a child a test kills leaves its private home) goes with
# the folder when the run ends, and nothing stays behind in /tmp. Each run
# has a folder of its own, named with the run's process id, so that two runs
# of one build folder at once (two ctest commands) never share one; a folder
# left by a run that no longer runs (it was killed) goes at the next run of
# the same entry. A folder with a mount left inside it is not removed.
#   -DTEST=program [-DPART=k -DPARTS=n] [-DSCRATCH=folder] -P testrun.cmake
# SCRATCH: where the run's folder is made, /tmp unless given.
if(NOT SCRATCH)
  set(SCRATCH /tmp)
endif()
string(MD5 key "${TEST}")
string(SUBSTRING "${key}" 0 12 key)
get_filename_component(name "${TEST}" NAME)
set(base "${SCRATCH}/morvantix-${name}-${key}")
if(PART)
  string(APPEND base "-${PART}")
endif()
# This run's process id: /proc/self is the process that resolves it, CMake.
get_filename_component(self /proc/self REALPATH)
get_filename_component(pid "${self}" NAME)
set(known_runs TRUE)
if(NOT pid MATCHES "^[0-9]+$")
  # No /proc: a name no other run picks, and no look at earlier runs.
  string(RANDOM LENGTH 16 pid)
  set(known_runs FALSE)
endif()
set(tmp "${base}-run${pid}")

function(remove_scratch folder)
  if(EXISTS /proc/self/mounts)
    file(STRINGS /proc/self/mounts mounts)
    foreach(mount IN LISTS mounts)
      string(REGEX REPLACE "^[^ ]+ ([^ ]+) .*$" "\\1" point "${mount}")
      if(point MATCHES "^${folder}(/|$)")
        message("${folder} is kept: ${point} is mounted inside it")
        return()
      endif()
    endforeach()
  endif()
  file(REMOVE_RECURSE "${folder}")
endfunction()

if(known_runs)
  file(GLOB earlier LIST_DIRECTORIES true "${base}-run*")
  foreach(folder IN LISTS earlier)
    string(REGEX REPLACE "^.*-run([0-9]+)$" "\\1" owner "${folder}")
    if(owner MATCHES "^[0-9]+$" AND NOT EXISTS "/proc/${owner}")
      remove_scratch("${folder}")
    endif()
  endforeach()
endif()
# A folder of this name is left by an earlier run that had this id.
remove_scratch("${tmp}")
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
remove_scratch("${tmp}")
if(failure)
  message(FATAL_ERROR "${failure}")
endif()
