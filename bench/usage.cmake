# Usage meter: first full read of 1 GB of transcripts, a refresh after 1 MB, peak memory.
add_executable(bench_usage "${CMAKE_CURRENT_LIST_DIR}/bench_usage.cpp")
target_link_libraries(bench_usage PRIVATE halvane_usage)
halvane_warnings(bench_usage)
