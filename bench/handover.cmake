# A link handed to a running app (`halvane halvane://toggle`, what a desktop's own shortcut runs
# where there is no global key) beside `halvane brask version`, timed in the same run. Run:
# build/bench/bench_handover [runs] [executable]
add_executable(bench_handover "${CMAKE_CURRENT_LIST_DIR}/HandOverBench.cpp")
target_link_libraries(bench_handover PRIVATE halvane_entry Qt6::DBus)
target_compile_definitions(bench_handover PRIVATE HALVANE_BINARY="$<TARGET_FILE:halvane>")
add_dependencies(bench_handover halvane)
halvane_warnings(bench_handover)
