# The notch application's always-on footprint on a private Xvfb: resident memory never opened and
# after one open and close, CPU idle, with a spinner in the closed notch and open on a working
# Agents row, and the time from the pointer entering the notch to the open panel's first frame.
# Run: build/bench/bench_notch [seconds per CPU figure]
add_executable(bench_notch "${CMAKE_CURRENT_LIST_DIR}/NotchBench.cpp")
target_link_libraries(bench_notch PRIVATE halvane_app halvane_support Qt6::Widgets Qt6::Quick X11 Xtst)
target_include_directories(bench_notch PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(bench_notch PRIVATE HALVANE_BINARY="$<TARGET_FILE:halvane>")
add_dependencies(bench_notch halvane)
halvane_warnings(bench_notch)
