# The main window form is one Qt Designer file. It is compiled by uic here
# rather than by AUTOUIC so that any uic warning (duplicate object names,
# unknown tab stops, ...) fails the build.
set(MORVANTIX_FORM_UI ${CMAKE_SOURCE_DIR}/forms/morvantixmv.ui)
set(MORVANTIX_FORM_INCLUDE_DIR ${CMAKE_BINARY_DIR}/forms_gen)
set(MORVANTIX_FORM_HEADER ${MORVANTIX_FORM_INCLUDE_DIR}/ui_morvantixmv.h)
get_target_property(MORVANTIX_UIC Qt6::uic IMPORTED_LOCATION)
file(MAKE_DIRECTORY ${MORVANTIX_FORM_INCLUDE_DIR})
add_custom_command(
  OUTPUT ${MORVANTIX_FORM_HEADER}
  COMMAND ${CMAKE_COMMAND} -DUIC=${MORVANTIX_UIC} -DINPUT=${MORVANTIX_FORM_UI}
          -DOUTPUT=${MORVANTIX_FORM_HEADER} -P ${CMAKE_SOURCE_DIR}/forms/run_uic.cmake
  DEPENDS ${MORVANTIX_FORM_UI} ${CMAKE_SOURCE_DIR}/forms/run_uic.cmake
  COMMENT "uic morvantixmv.ui (warnings are errors)"
  VERBATIM)
set(MORVANTIX_FORM_SOURCES ${MORVANTIX_FORM_HEADER})
set_source_files_properties(${MORVANTIX_FORM_HEADER} PROPERTIES SKIP_AUTOMOC ON GENERATED ON)
