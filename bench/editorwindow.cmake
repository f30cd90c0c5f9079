# The screenshot editor window: the drag-out handle's export at drag start, then a pen stroke's
# pointer moves to repainted frames on a private Xvfb (bench_editor_window.cpp says the goals).
# Run: build/bench/bench_editor_window
add_executable(bench_editor_window "${CMAKE_CURRENT_LIST_DIR}/bench_editor_window.cpp")
target_link_libraries(bench_editor_window PRIVATE halvane_app halvane_views halvane_editor halvane_notch Qt6::Quick X11 Xtst)
target_include_directories(bench_editor_window PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
halvane_warnings(bench_editor_window)
