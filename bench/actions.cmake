# File actions against the reference command-line tools on the same inputs in the same run:
# image resize/convert vs ImageMagick, PDF merge vs qpdf, MP4 conversion vs ffmpeg.
# The reference tools come from bench/setup-actions; they are not dependencies of Halvane.
add_executable(bench_file_actions "${CMAKE_CURRENT_LIST_DIR}/bench_file_actions.cpp")
target_link_libraries(bench_file_actions PRIVATE halvane_actions)
halvane_warnings(bench_file_actions)
