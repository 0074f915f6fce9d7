# Checks the floors of the code: platform/ includes nothing of engine/ or of
# the window (app/, forms/, queue/); engine/ includes nothing of the window
# and no Qt GUI or widget header; and no source in any folder with code (the
# program's, tests/, bench/, tools/; not a build folder, not the check's own
# fixtures in tests/layers/) names a header by a relative path ("../queue/x.h"),
# which would step around the include roots.
#   -DSOURCE_DIR=... -P layers.cmake
include(${CMAKE_CURRENT_LIST_DIR}/codefolders.cmake)
set(problems)
function(check folder pattern what)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(file ${files})
    file(STRINGS ${file} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${pattern})")
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    if(name MATCHES "^tests/layers/")
      continue()
    endif()
    foreach(hit ${hits})
      list(APPEND problems "${name}: ${what}: ${hit}")
    endforeach()
  endforeach()
  set(problems ${problems} PARENT_SCOPE)
endfunction()
set(window "app/|forms/|queue/|ui_")
set(gui "QtGui|QtWidgets|QWidget|QApplication|QGuiApplication|QMainWindow|QDialog|QMessageBox|QPixmap|QImage|QIcon|QWindow|QScreen")
check(platform "engine/|${window}" "a higher floor")
check(platform "${gui}" "a window library")
check(engine "${window}" "a higher floor")
check(engine "${gui}" "a window library")
code_folders(folders)
foreach(folder ${folders})
  check(${folder} "[^\">]*\\.\\.[/\\\\]" "a relative include")
endforeach()
fail_on_problems()
