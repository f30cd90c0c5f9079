# Custom widgets: scheduler overhead and lateness with 50 widgets, and `brask validate` beside
# the widget script's own run time.
add_executable(bench_custom_widgets "${CMAKE_CURRENT_LIST_DIR}/bench_custom_widgets.cpp")
target_link_libraries(bench_custom_widgets PRIVATE halvane_custom)
target_compile_definitions(bench_custom_widgets PRIVATE HALVANE_BINARY="$<TARGET_FILE:halvane>")
halvane_warnings(bench_custom_widgets)
