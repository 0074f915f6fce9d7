# Checks that every C++ source in the folders with code (every top folder but
# a build folder; not the check's own fixture in tests/format/) is laid out as
# .clang-format says: clang-format would change none of them. A file it would
# change is named with the first place clang-format reports.
#   -DSOURCE_DIR=... -DCLANG_FORMAT=... -P format.cmake
include(${CMAKE_CURRENT_LIST_DIR}/codefolders.cmake)
code_folders(folders)
set(files)
foreach(folder ${folders})
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp
    ${SOURCE_DIR}/${folder}/*.h)
  list(FILTER found EXCLUDE REGEX "^tests/format/")
  list(APPEND files ${found})
endforeach()
list(SORT files)
set(problems)
foreach(file ${files})
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror --style=file ${file}
    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status ERROR_VARIABLE report OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    string(REGEX MATCH "^[^\n]*" first "${report}")
    list(APPEND problems "${file}: not formatted (clang-format -i ${file}): ${first}")
  endif()
endforeach()
fail_on_problems()
list(LENGTH files count)
message(STATUS "${count} files formatted")
