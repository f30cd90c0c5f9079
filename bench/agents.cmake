# Event spool: pick-up latency through the folder watch, and a burst of 10,000 events.
add_executable(bench_agent_spool "${CMAKE_CURRENT_LIST_DIR}/bench_agent_spool.cpp")
target_link_libraries(bench_agent_spool PRIVATE halvane_agents)
halvane_warnings(bench_agent_spool)
