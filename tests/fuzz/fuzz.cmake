# Fuzz driver of the tool-output parsers: a normal executable with a
# deterministic random driver, run briefly under CTest.
add_executable(fuzz_parsers ${CMAKE_CURRENT_LIST_DIR}/fuzz_parsers.cpp)
target_link_libraries(fuzz_parsers PRIVATE morvantix_engine)
morvantix_warnings(fuzz_parsers)
add_test(NAME fuzz_parsers COMMAND fuzz_parsers --seconds 3 --seed 1)
set_tests_properties(fuzz_parsers PROPERTIES TIMEOUT 120)

# With clang the same source also builds as a libFuzzer target (not run by
# CTest): build/.../fuzz_parsers_libfuzzer -max_total_time=60
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_parsers_libfuzzer ${CMAKE_CURRENT_LIST_DIR}/fuzz_parsers.cpp)
  target_compile_definitions(fuzz_parsers_libfuzzer PRIVATE MORVANTIX_LIBFUZZER)
  target_compile_options(fuzz_parsers_libfuzzer PRIVATE -fsanitize=fuzzer,address)
  target_link_options(fuzz_parsers_libfuzzer PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(fuzz_parsers_libfuzzer PRIVATE morvantix_engine)
endif()
