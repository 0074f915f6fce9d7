# Checks that the per-job lists of the queue and their saved copies are named
# by the job model (queue/jobmodel.*) alone: every other program file reads a
# job through queuedJob and changes the lists through the model's routines.
# The window's header declares the window's lists as its members: a line
# there that only declares one (`QStringList *jobIds = nullptr;`,
# `QVariantList jobVideoArgs;`) is allowed, as is a comment.
#   -DSOURCE_DIR=... -P joblists.cmake
include(${CMAKE_CURRENT_LIST_DIR}/codefolders.cmake)
cmake_minimum_required(VERSION 3.16)
set(lists jobIds jobInputs jobOutputs jobTemps jobStates jobVideoArgs jobAudioArgs jobVsArgs
  jobDurations jobFrameRates savedVideoArgs savedJobIds savedInputs savedOutputs savedTemps
  savedStates savedAudioArgs savedDurations savedFrameRates savedVsArgs)
string(REPLACE ";" "|" names "${lists}")
set(named "(^|[^A-Za-z0-9_])(${names})([^A-Za-z0-9_]|$)")
set(declaration "^[ \t]*(QStringList \\*|QVariantList )(${names})( = nullptr)?,[ \t]*$")
set(model queue/jobmodel.cpp queue/jobmodel.h)
set(problems)
foreach(folder app forms queue engine platform)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(file ${files})
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    if(name IN_LIST model)
      continue()
    endif()
    # One list entry per line: the characters that mean something to a
    # cmake list (";", "\", "[", "]") are replaced first.
    file(READ ${file} content)
    string(REPLACE "\\" "/" content "${content}")
    string(REPLACE ";" "," content "${content}")
    string(REPLACE "[" "(" content "${content}")
    string(REPLACE "]" ")" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      string(REGEX REPLACE "//.*" "" code "${line}")
      if(NOT code MATCHES "${named}")
        continue()
      endif()
      if(name STREQUAL "app/mainwindow.h" AND code MATCHES "${declaration}")
        continue()
      endif()
      string(STRIP "${line}" shown)
      list(APPEND problems "${name}:${number}: a per-job list outside the job model: ${shown}")
    endforeach()
  endforeach()
endforeach()
fail_on_problems()
