# Process scan: one full scan of /proc with 1,000 extra idle processes running.
add_executable(bench_process_scan "${CMAKE_CURRENT_LIST_DIR}/bench_process_scan.cpp")
target_link_libraries(bench_process_scan PRIVATE halvane_agents)
halvane_warnings(bench_process_scan)
