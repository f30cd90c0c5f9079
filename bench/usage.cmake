# Usage meter: the first full read of 1 GB of Claude Code and of Codex logs, a refresh after
# 1 MB, peak memory; with --peer, the first read of 200 MB as a process of its own beside ccusage
# (installed by bench/setup-ccusage outside the repository); UsageLogs writes the logs (the usage
# tests use it too).
add_executable(bench_usage "${CMAKE_CURRENT_LIST_DIR}/bench_usage.cpp" "${CMAKE_CURRENT_LIST_DIR}/UsageLogs.cpp")
target_include_directories(bench_usage PRIVATE "${CMAKE_CURRENT_LIST_DIR}")
target_link_libraries(bench_usage PRIVATE halvane_usage)
halvane_warnings(bench_usage)
# Linked as the app's executable is (src/CMakeLists.txt): only the code the reader reaches, and
# only the libraries that code calls, so the process --peer measures loads Qt Core and not the
# drawing libraries the usage library's neighbours need.
target_link_options(bench_usage PRIVATE -fuse-ld=lld LINKER:--gc-sections LINKER:--as-needed)
set_target_properties(bench_usage PROPERTIES HALVANE_OWN_LINKER ON)
