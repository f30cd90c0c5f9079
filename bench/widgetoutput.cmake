# A widget's output at its worst (a megabyte on one line, thousands of tiles, rows or points, a
# stack taller than the panel): parse, cut and first frame on the UI thread beside the goal of one
# frame. Run: build/bench/bench_widget_output [--uncut]
add_executable(bench_widget_output "${CMAKE_CURRENT_LIST_DIR}/bench_widget_output.cpp")
target_link_libraries(bench_widget_output PRIVATE halvane_views halvane_custom halvane_notch Qt6::Quick)
halvane_warnings(bench_widget_output)
