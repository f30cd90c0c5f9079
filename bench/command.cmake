# Command bar: the ranking per keystroke, on a synthetic 10,000-entry catalogue and on a busy
# user's real one, beside fzf's filter on the same lines.
add_executable(bench_command "${CMAKE_CURRENT_LIST_DIR}/bench_command.cpp")
target_link_libraries(bench_command PRIVATE halvane_command)
halvane_warnings(bench_command)
