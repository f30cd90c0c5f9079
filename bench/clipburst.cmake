# Clipboard history under a burst on a private Xvfb: copies made with xclip at a steady gap while
# the main thread is held busy in stretches, counted as they reach the history. Run:
# build/bench/bench_clipboard_burst [copies=1000] [gap ms=60] [busy ms=200]
add_executable(bench_clipboard_burst "${CMAKE_CURRENT_LIST_DIR}/bench_clipboard_burst.cpp")
target_link_libraries(bench_clipboard_burst PRIVATE halvane_widgets)
target_include_directories(bench_clipboard_burst PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
halvane_warnings(bench_clipboard_burst)
