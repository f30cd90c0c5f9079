# Now playing: refresh time with ten MPRIS players on a private bus (median, p99), and the app's
# CPU while a player plays, notch closed (the media live activity) and on the Now Playing tab.
# Run: build/bench/bench_media [seconds per CPU figure, default 60]
add_executable(bench_media "${CMAKE_CURRENT_LIST_DIR}/bench_media.cpp")
target_link_libraries(bench_media PRIVATE halvane_widgets halvane_platform Qt6::DBus Qt6::Gui)
target_include_directories(bench_media PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(bench_media PRIVATE HALVANE_BINARY="$<TARGET_FILE:halvane>")
add_dependencies(bench_media halvane)
halvane_warnings(bench_media)
