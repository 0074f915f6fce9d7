# Libraries of the platform layer.
if(WIN32)
  target_link_libraries(morvantix_core PUBLIC dxgi ole32)
else()
  target_link_libraries(morvantix_core PUBLIC ${CMAKE_DL_LIBS})
endif()
