# Later list: 1,000 `brask later add` calls racing the app's own store on later.json.
add_executable(bench_later "${CMAKE_CURRENT_LIST_DIR}/bench_later.cpp")
target_link_libraries(bench_later PRIVATE halvane_widgets)
target_compile_definitions(bench_later PRIVATE HALVANE_BINARY="$<TARGET_FILE:halvane>")
add_dependencies(bench_later halvane)
halvane_warnings(bench_later)
