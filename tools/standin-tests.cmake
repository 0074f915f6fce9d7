# The stand-ins' own test runs them, so building that test builds them too.
# The test target is made later (tests/ comes after tools/), hence the
# deferred call at the end of the top-level directory.
function(morvantix_standin_test_dependency tool)
  if(TARGET tst_standins)
    add_dependencies(tst_standins ${tool})
  endif()
endfunction()

macro(morvantix_standin_for_tests tool)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL morvantix_standin_test_dependency ${tool})
endmacro()
