# What the notch application gives back, measured from outside on a private Xvfb with openbox and
# xcompmgr: resident after every tab, growth over open/close cycles, and the screenshot editor on a
# 3840×2160 shot opened, saved and closed, each beside its goal; with --bursts, instead, what
# bursts of copies, Later notes, pushes and widgets from outside leave behind.
# Run: dbus-run-session -- build/bench/bench_memory_outside [cycles] [--smaps] [--bursts]
add_executable(bench_memory_outside "${CMAKE_CURRENT_LIST_DIR}/OutsideMemoryBench.cpp")
target_link_libraries(bench_memory_outside PRIVATE halvane_notch Qt6::Gui Qt6::DBus X11 Xtst)
target_include_directories(bench_memory_outside PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(bench_memory_outside PRIVATE HALVANE_BINARY="$<TARGET_FILE:halvane>")
add_dependencies(bench_memory_outside halvane)
halvane_warnings(bench_memory_outside)
