# Libraries of the platform layer.
if(WIN32)
  target_link_libraries(morvantix_core PUBLIC dxgi ole32)
else()
  target_link_libraries(morvantix_core PUBLIC ${CMAKE_DL_LIBS})
  # The graphics adapter lister, beside the program (see adapters.cpp).
  add_executable(morvantix-adapters ${CMAKE_SOURCE_DIR}/platform/adapterlister.cpp
    ${CMAKE_SOURCE_DIR}/platform/vulkandevices.cpp)
  target_link_libraries(morvantix-adapters PRIVATE ${CMAKE_DL_LIBS})
  target_compile_options(morvantix-adapters PRIVATE -Wall -Wextra)
  set_target_properties(morvantix-adapters PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
