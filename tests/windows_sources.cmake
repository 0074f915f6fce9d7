# The sources with a Windows branch (_WIN32 or Q_OS_WIN), relative to the
# source folder. Included, it defines morvantix_windows_sources(OUT DIR); run
# as a script it checks that they are the listed ones, the sources the
# windows_syntax entries were made for:
#   -DSOURCE_DIR=... -DLISTED=a|b|... -P windows_sources.cmake
function(morvantix_windows_sources out dir)
  file(GLOB_RECURSE sources RELATIVE ${dir}
    ${dir}/app/*.cpp ${dir}/engine/*.cpp ${dir}/forms/*.cpp
    ${dir}/platform/*.cpp ${dir}/queue/*.cpp)
  list(SORT sources)
  set(found)
  foreach(source ${sources})
    file(STRINGS ${dir}/${source} branch REGEX "_WIN32|Q_OS_WIN")
    if(branch)
      list(APPEND found ${source})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  morvantix_windows_sources(found ${SOURCE_DIR})
  string(REPLACE "|" ";" LISTED "${LISTED}")
  if(NOT found STREQUAL LISTED)
    set(added ${found})
    list(REMOVE_ITEM added ${LISTED})
    set(gone ${LISTED})
    list(REMOVE_ITEM gone ${found})
    message(FATAL_ERROR "the sources with a Windows branch changed (new: ${added}; "
      "without one now: ${gone}): re-run cmake so that each has its windows_syntax entry")
  endif()
  list(LENGTH found count)
  message("${count} sources with a Windows branch, each with its windows_syntax entry")
endif()
