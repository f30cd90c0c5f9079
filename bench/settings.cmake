# The settings window on a private Xvfb: opening it to its first frame, and a page change to the
# new pane's first frame, medians of 20 beside the goals of 300 ms and 50 ms; then the app's start
# and `brask later list` on a large settings file beside a usual one (goal: at most 1.5x).
# Run: build/bench/bench_settings [rounds, default 20]
add_executable(bench_settings "${CMAKE_CURRENT_LIST_DIR}/SettingsBench.cpp")
target_link_libraries(bench_settings PRIVATE halvane_app halvane_views halvane_settings halvane_custom halvane_notch
  halvane_usage halvane_support Qt6::Quick Qt6::Network)
target_include_directories(bench_settings PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(bench_settings PRIVATE HALVANE_BINARY="$<TARGET_FILE:halvane>")
add_dependencies(bench_settings halvane halvane_ui)
halvane_warnings(bench_settings)
