# CPU of the welcome window's looping pages (Welcome, Try it, Search) on a private Xvfb, drawn as
# the application draws them, beside the goal of 10 % of one core.
# Run: build/bench/bench_onboarding [seconds per page, default 30]
add_executable(bench_onboarding "${CMAKE_CURRENT_LIST_DIR}/OnboardingBench.cpp")
target_link_libraries(bench_onboarding PRIVATE halvane_app halvane_views halvane_onboarding halvane_command halvane_notch
  halvane_support Qt6::Quick)
target_include_directories(bench_onboarding PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
halvane_warnings(bench_onboarding)
