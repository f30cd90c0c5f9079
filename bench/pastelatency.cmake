# Clip cycler paste latency on a private Xvfb: from the release of Shift to the paste arriving.
# Run: build/bench/bench_paste_latency
add_executable(bench_paste_latency "${CMAKE_CURRENT_LIST_DIR}/bench_paste_latency.cpp")
target_link_libraries(bench_paste_latency PRIVATE halvane_app halvane_support Qt6::Widgets X11 Xtst)
target_include_directories(bench_paste_latency PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
halvane_warnings(bench_paste_latency)
