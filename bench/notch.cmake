# The notch application's idle cost (CPU and resident memory of the running app over 60 s with
# the notch closed and the pointer away) and the time from the pointer entering the notch to the
# open panel's first frame, on a private Xvfb. Run: build/bench/bench_notch [idle seconds]
add_executable(bench_notch "${CMAKE_CURRENT_LIST_DIR}/NotchBench.cpp")
target_link_libraries(bench_notch PRIVATE halvane_app halvane_support Qt6::Widgets Qt6::Quick)
target_include_directories(bench_notch PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(bench_notch PRIVATE HALVANE_BINARY="$<TARGET_FILE:halvane>")
add_dependencies(bench_notch halvane)
halvane_warnings(bench_notch)
