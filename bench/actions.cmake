# File actions against the reference command-line tools on the same inputs in the same run:
# image resize/convert vs ImageMagick, PDF merge vs qpdf, MP4 conversion vs ffmpeg.
# The reference tools come from bench/setup-actions; they are not dependencies of Halvane.
add_executable(bench_file_actions "${CMAKE_CURRENT_LIST_DIR}/bench_file_actions.cpp")
target_link_libraries(bench_file_actions PRIVATE halvane_actions)
halvane_warnings(bench_file_actions)

# Thumbnails at size 80 per kind (24-megapixel JPEG, first page of a 100-page PDF, 1080p video):
# time and peak memory; then a strip of 50 such JPEGs through the views' image pool: time until
# all show and the longest main-thread stall meanwhile.
add_executable(bench_thumbnails "${CMAKE_CURRENT_LIST_DIR}/bench_thumbnails.cpp")
target_link_libraries(bench_thumbnails PRIVATE halvane_actions halvane_views)
halvane_warnings(bench_thumbnails)
