# The focus timer's noise: time for the noise device to give one second of 48 kHz stereo (goal under
# 2 ms) and the allocations it makes there (goal 0).
# Run: build/bench/bench_noise
add_executable(bench_noise "${CMAKE_CURRENT_LIST_DIR}/bench_noise.cpp")
target_link_libraries(bench_noise PRIVATE halvane_toolengines)
halvane_warnings(bench_noise)

# The quick tools' screen reading: Grab text from the capture file to the clipboard for a
# 1,200 x 400 region (goal under 1 s) and a QR code read in a 1920 x 1080 screenshot (goal under
# 100 ms).
# Run: build/bench/bench_quicktools
add_executable(bench_quicktools "${CMAKE_CURRENT_LIST_DIR}/bench_quicktools.cpp")
target_link_libraries(bench_quicktools PRIVATE halvane_toolengines)
halvane_warnings(bench_quicktools)
