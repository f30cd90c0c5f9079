# Usage meter: the first full read of 1 GB of Claude Code and of Codex logs, a refresh after
# 1 MB, peak memory; with --peer, the first read of 200 MB as a process of its own beside ccusage
# (installed by bench/setup-ccusage outside the repository); UsageLogs writes the logs (the usage
# tests use it too).
add_executable(bench_usage "${CMAKE_CURRENT_LIST_DIR}/bench_usage.cpp" "${CMAKE_CURRENT_LIST_DIR}/UsageLogs.cpp")
target_include_directories(bench_usage PRIVATE "${CMAKE_CURRENT_LIST_DIR}")
target_link_libraries(bench_usage PRIVATE halvane_usage)
halvane_warnings(bench_usage)
