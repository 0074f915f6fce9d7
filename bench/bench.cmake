# Benchmarks (executables, not CTest tests). Run them from the build folder,
# e.g. build/bench_engine.
#
# bench_engine: the progress parser's throughput and the tool worker's
# overhead over a direct QProcess run.
add_executable(bench_engine ${CMAKE_SOURCE_DIR}/bench/bench_engine.cpp)
target_link_libraries(bench_engine PRIVATE morvantix_engine)
morvantix_warnings(bench_engine)

# bench_startup: start-up against a bare window with the same form, and the
# restore of a saved queue of 1,000 jobs against an empty one.
# bench_queuerun: a queued job, with the live preview on and off, against its
# own commands in a shell (without the preview output), and the program's own
# processor use meanwhile beside that of bench_yardstick (a minimal Qt program
# with a label and a bar on the same commands), which it runs.
# bench_bigqueue: the queue actions on a queue of 10,000 jobs.
# bench_store: the checked save of the queue against a plain QSettings write.
#
# Every other bench/bench_*.cpp is a benchmark of its own, with the test
# support library and the tests' fixtures at hand (`#include "storedqueue.h"`,
# as a test names them) and the build and source folders known as for the
# tests.
file(GLOB MORVANTIX_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/bench_*.cpp)
list(FILTER MORVANTIX_BENCHES EXCLUDE REGEX "/bench_engine\\.cpp$")
foreach(src ${MORVANTIX_BENCHES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE morvantix_testsupport)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  morvantix_warnings(${name})
  target_compile_definitions(${name} PRIVATE
    MORVANTIX_BUILD_DIR="${CMAKE_BINARY_DIR}"
    MORVANTIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endforeach()
