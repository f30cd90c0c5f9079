# Start-up of `brask`: `halvane brask version` and `halvane brask help` beside a bare
# QCoreApplication program, timed in the same run. Run: build/bench/bench_startup [runs]
add_executable(bench_bare_core "${CMAKE_CURRENT_LIST_DIR}/BareCore.cpp")
target_link_libraries(bench_bare_core PRIVATE Qt6::Core)

add_executable(bench_startup "${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp")
target_link_libraries(bench_startup PRIVATE Qt6::Core)
target_compile_definitions(bench_startup PRIVATE
  HALVANE_BINARY="$<TARGET_FILE:halvane>"
  BARE_BINARY="$<TARGET_FILE:bench_bare_core>")
add_dependencies(bench_startup halvane bench_bare_core)
halvane_warnings(bench_startup)
