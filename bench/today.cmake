# The Today tools: Calc.answer over a mixed table of 10,000 lines (median per answer), and
# loading 5,000 reminders and 2,000 events from iCalendar folders.
# Run: build/bench/bench_calc   build/bench/bench_calendars
add_executable(bench_calc "${CMAKE_CURRENT_LIST_DIR}/bench_calc.cpp")
target_link_libraries(bench_calc PRIVATE halvane_widgets)
halvane_warnings(bench_calc)

add_executable(bench_calendars "${CMAKE_CURRENT_LIST_DIR}/bench_calendars.cpp")
target_link_libraries(bench_calendars PRIVATE halvane_widgets)
halvane_warnings(bench_calendars)
