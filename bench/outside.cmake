# The notch application measured from outside, as a user's desktop runs it: its own process under
# openbox and xcompmgr on a private Xvfb, CPU (its own and its scripts'), RSS and PSS, and the
# pointer's move to the first changed frame, each beside its goal and a bare Qt Quick window's floor.
# Run: build/bench/bench_notch_outside [seconds per CPU figure]
add_executable(bench_notch_outside "${CMAKE_CURRENT_LIST_DIR}/OutsideBench.cpp")
target_link_libraries(bench_notch_outside PRIVATE halvane_app Qt6::Gui Qt6::Qml Qt6::Quick X11 Xtst)
target_include_directories(bench_notch_outside PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(bench_notch_outside PRIVATE HALVANE_BINARY="$<TARGET_FILE:halvane>")
add_dependencies(bench_notch_outside halvane)
halvane_warnings(bench_notch_outside)
