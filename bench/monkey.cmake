# A seeded monkey soak on the app as its own process under openbox on a private Xvfb: random
# pointer, wheel, keys, drops and links for N minutes, checked after every step as the walker test
# checks (the QML log, the process alive, the UI thread within 100 ms), RSS and CPU sampled from
# outside. Run: build/bench/bench_monkey [minutes, default 20] [seed]
# The drops come from the on-screen tests' drag source, a program of its own as a file manager is.
add_executable(bench_monkey_dragsource "${PROJECT_SOURCE_DIR}/tests/App/DragSource.cpp")
target_link_libraries(bench_monkey_dragsource PRIVATE Qt6::Gui)
add_executable(bench_monkey "${CMAKE_CURRENT_LIST_DIR}/MonkeyBench.cpp")
target_link_libraries(bench_monkey PRIVATE Qt6::Gui Qt6::Network X11 Xtst)
target_include_directories(bench_monkey PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(bench_monkey PRIVATE HALVANE_BINARY="$<TARGET_FILE:halvane>"
  HALVANE_DRAG_SOURCE="$<TARGET_FILE:bench_monkey_dragsource>")
add_dependencies(bench_monkey halvane bench_monkey_dragsource)
halvane_warnings(bench_monkey)
