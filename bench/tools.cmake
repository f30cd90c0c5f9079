# The focus timer's noise: time to make one second of 48 kHz stereo in the pull path (goal under
# 2 ms) and the allocations it makes there (goal 0).
# Run: build/bench/bench_noise
add_executable(bench_noise "${CMAKE_CURRENT_LIST_DIR}/bench_noise.cpp")
target_link_libraries(bench_noise PRIVATE halvane_widgets)
halvane_warnings(bench_noise)
