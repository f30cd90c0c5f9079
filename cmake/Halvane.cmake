# Shared helpers for every Halvane target.

# Warnings apply to our own code only; Qt's generated sources are left alone.
function(halvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(HALVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# halvane_library(<folder> SOURCES ... [LIBS ...])
# Creates the static library halvane_<lowercase folder>.
function(halvane_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  string(TOLOWER "${folder}" lower)
  set(target halvane_${lower})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC Qt6::Core ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  halvane_warnings(${target})
  # The QML module declares the stores of these libraries as its singletons; their type
  # information reaches the module's qmltypes (and so qmllint) through the extracted metatypes.
  qt_extract_metatypes(${target})
  set_property(GLOBAL APPEND PROPERTY HALVANE_LIBRARIES ${target})
endfunction()

# halvane_test(<name> SOURCES ... LIBS ... LABEL <subsystem> [ENV ...])
# One Qt Test executable registered with CTest; every test runs in its own temporary HOME
# (TestHome.h sets it before the first path is computed).
function(halvane_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  # Each test links the libraries it needs whole, and their debug information is most of its
  # size: kept in all of them, a build fills gigabytes. A crash still names its functions.
  if(NOT HALVANE_TEST_DEBUG_INFO)
    target_link_options(${name} PRIVATE "LINKER:--strip-debug")
  endif()
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_compile_definitions(${name} PRIVATE
    HALVANE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    HALVANE_BINARY="$<TARGET_FILE:halvane>")
  halvane_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABEL}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;${ARG_ENV}")
endfunction()

# halvane_test_folder(LABEL <subsystem> LIBS ... [VIEW_TESTS tst_a tst_b ...])
# Every tst_<name>.cpp in the calling folder becomes its own test executable tst_<name>,
# so several people can add tests to one folder without touching this file. The sanitizer
# build leaves out the tests that render views (VIEW_TESTS); the normal build runs them.
function(halvane_test_folder)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS;ENV;VIEW_TESTS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  foreach(file IN LISTS tests)
    get_filename_component(name "${file}" NAME_WE)
    if(HALVANE_SANITIZE AND name IN_LIST ARG_VIEW_TESTS)
      continue()
    endif()
    halvane_test(${name} SOURCES "${file}" LIBS ${ARG_LIBS} LABEL ${ARG_LABEL} ENV ${ARG_ENV})
  endforeach()
endfunction()

# Sources of a folder shared by several subsystems: every .cpp/.h in it joins the library.
function(halvane_glob_sources out)
  file(GLOB files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The heavy engines are shared modules loaded on first use (Platform/EngineModule), so nothing
# that links the static libraries maps FFmpeg, qpdf, QtPdf, Tesseract, OpenCV or libsecret at
# start-up. halvane_engine(<name> SOURCES ... LIBS ...) makes libhalvane_engine_<name>.so.
set(HALVANE_ENGINE_DIR "${CMAKE_BINARY_DIR}/engines" CACHE INTERNAL "Folder of the built engine modules")
# Where an installed tree keeps the UI module and the engines, relative to its prefix: private to
# the app, in the multiarch library folder where the platform has one.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(HALVANE_PRIVATE_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/halvane")
else()
  set(HALVANE_PRIVATE_LIBDIR "lib/halvane")
endif()

function(halvane_engine name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(halvane_engine_${name} MODULE ${ARG_SOURCES})
  target_include_directories(halvane_engine_${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(halvane_engine_${name} PRIVATE Qt6::Core Qt6::Gui ${ARG_LIBS})
  set_target_properties(halvane_engine_${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${HALVANE_ENGINE_DIR}"
    CXX_VISIBILITY_PRESET hidden)
  halvane_warnings(halvane_engine_${name})
  set_property(GLOBAL APPEND PROPERTY HALVANE_ENGINES halvane_engine_${name})
endfunction()

# Tests that use the real keyring run one at a time: some lock and unlock it on purpose.
function(halvane_keyring_tests)
  foreach(name IN LISTS ARGN)
    if(TEST ${name})
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK keyring)
    endif()
  endforeach()
endfunction()
