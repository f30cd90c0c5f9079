# Later tab search: time per keystroke over 5,000 items.
add_executable(bench_later_search "${CMAKE_CURRENT_LIST_DIR}/bench_later_search.cpp")
target_link_libraries(bench_later_search PRIVATE halvane_widgets)
halvane_warnings(bench_later_search)
