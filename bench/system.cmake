# The System and Reminders tabs: one system sample; the reminders view-model rebuilt over 5,000
# open reminders in 20 lists; parsing a draft that grows by one keystroke (medians).
# Run: build/bench/bench_today_tabs
add_executable(bench_today_tabs "${CMAKE_CURRENT_LIST_DIR}/bench_today_tabs.cpp")
target_link_libraries(bench_today_tabs PRIVATE halvane_views halvane_widgets)
halvane_warnings(bench_today_tabs)
