# The screenshot editor's export, filters and interactive repaint; the filters against
# ImageMagick on the same file in the same run (bench/setup-editor installs it).
add_executable(bench_shot_export "${CMAKE_CURRENT_LIST_DIR}/bench_shot_export.cpp")
target_link_libraries(bench_shot_export PRIVATE halvane_editor)
halvane_warnings(bench_shot_export)
