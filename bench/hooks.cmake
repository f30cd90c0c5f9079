# Hook script: the cost of one hook call for a non-permission event, beside `zsh -c true`.
add_executable(bench_hook_script "${CMAKE_CURRENT_LIST_DIR}/bench_hook_script.cpp")
target_link_libraries(bench_hook_script PRIVATE halvane_hooks)
halvane_warnings(bench_hook_script)
