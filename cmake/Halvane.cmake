# Shared helpers for every Halvane target.

# The files of each globbing folder are listed, not globbed as each build starts (a
# CONFIGURE_DEPENDS glob re-ran CMake first, so `ninja -n` couldn't preview a change):
# scripts/list-sources writes the lists, and configuring stops, naming the file, while a file on
# disk isn't listed (the CTest source_lists_check says the same for a build that doesn't reconfigure).
include("${CMAKE_CURRENT_LIST_DIR}/Sources.cmake")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/../scripts/list-sources" --check
  RESULT_VARIABLE halvane_lists_differ OUTPUT_VARIABLE halvane_lists_report)
if(halvane_lists_differ)
  message(FATAL_ERROR "${halvane_lists_report}")
endif()

# halvane_listed(<SOURCES|TESTS|VIEWS> <out>): the calling folder's files of that kind, as
# cmake/Sources.cmake lists them, each a full path unless RELATIVE.
function(halvane_listed kind out)
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(MAKE_C_IDENTIFIER "HALVANE_${kind}_${folder}" name)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "${folder} has no list ${name} in cmake/Sources.cmake: run scripts/list-sources")
  endif()
  set(files ${${name}})
  if(NOT "${ARGN}" STREQUAL "RELATIVE")
    list(TRANSFORM files PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Warnings apply to our own code only; Qt's generated sources are left alone.
function(halvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(HALVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A file added to a folder is found by its glob when CMake runs again, but Ninja's moc step for a
# target follows the files it saw when it last ran, so a new file's `.moc` would be missing (a new
# test fails to build). When the target's list of files changes, its moc step's stamp goes, and
# the step runs again.
function(halvane_moc_follows_files target)
  string(JOIN "\n" listed ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt")
  set(previous "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" previous)
  endif()
  if(NOT previous STREQUAL "${listed}\n")
    file(WRITE "${list_file}" "${listed}\n")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

# halvane_unity(<target> <sources>...)
# Most of an object's compile is parsing the same Qt headers, so a library's files are compiled
# eight at a time as one (a unity build): the library takes well under half the compiler's time
# it took file by file. A file that includes X11's or GLib's headers is compiled alone: their
# macros (None, Bool, signals…) clash with names in Qt's headers and in our other files.
# CMake's own switch turns it off: configured with -DCMAKE_UNITY_BUILD=OFF, every file is compiled
# alone (which shows a file that doesn't build on its own).
function(halvane_unity target)
  # An object holds many functions' code (a chunk's, or a file's): a section per function and per
  # variable lets the executable's link keep only what it reaches (src/CMakeLists.txt).
  target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  if(DEFINED CMAKE_UNITY_BUILD AND NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    # Generated sources (the Wayland protocols' glue) don't exist yet and include neither.
    if(source MATCHES "\\.(cpp|c)$" AND EXISTS "${path}")
      file(STRINGS "${path}" clashing REGEX "^#include (<(X11/|xcb/|glib|gio/)|\"Platform/X11/X11PointerMonitor.h\")")
      if(clashing)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# halvane_library(<folder> SOURCES ... [LIBS ...])
# Creates the static library halvane_<lowercase folder>.
function(halvane_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  string(TOLOWER "${folder}" lower)
  set(target halvane_${lower})
  add_library(${target} STATIC ${ARG_SOURCES})
  halvane_moc_follows_files(${target} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC Qt6::Core ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  halvane_unity(${target} ${ARG_SOURCES})
  halvane_warnings(${target})
  # The QML module declares the stores of these libraries as its singletons; their type
  # information reaches the module's qmltypes (and so qmllint) through the extracted metatypes.
  qt_extract_metatypes(${target})
  set_property(GLOBAL APPEND PROPERTY HALVANE_LIBRARIES ${target})
endfunction()

# The paths the tests need, compiled into one small library: a checkout's own folder on every
# test's command line would make its objects miss a compiler cache filled from another clone.
# Qt Test puts the test's source and build folders on it too, for QFINDTESTDATA, which no test
# uses: those two go.
function(halvane_test_paths)
  if(TARGET halvane_testpaths)
    return()
  endif()
  add_library(halvane_testpaths STATIC "${PROJECT_SOURCE_DIR}/tests/TestPaths.cpp")
  target_link_libraries(halvane_testpaths PUBLIC Qt6::Core)
  target_compile_definitions(halvane_testpaths PRIVATE
    HALVANE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    HALVANE_BINARY="$<TARGET_FILE:halvane>")
  halvane_warnings(halvane_testpaths)
  get_target_property(defines Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER defines EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${defines}")
endfunction()

# The tests' and benchmarks' links read every library they use whole: gold does that in about a
# third of the default linker's time. Where the toolchain has no gold, the default linker stays.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=gold" HALVANE_TESTS_LINK_GOLD)

# halvane_lean_executable(<target>)
# A test or benchmark executable links the libraries it needs whole, and their debug information
# is most of its size: kept in all of them, a build fills gigabytes. A crash still names its
# functions, and perf its symbols. The executable's own objects then aren't given any: the link
# would drop it, and writing it costs about a quarter of each object's compile.
# HALVANE_TEST_DEBUG_INFO keeps it for a debugger.
function(halvane_lean_executable target)
  if(NOT HALVANE_TEST_DEBUG_INFO)
    target_link_options(${target} PRIVATE "LINKER:--strip-debug")
    target_compile_options(${target} PRIVATE -g0)
  endif()
  # A target that names its own linker (HALVANE_OWN_LINKER) keeps it.
  get_target_property(own_linker ${target} HALVANE_OWN_LINKER)
  if(HALVANE_TESTS_LINK_GOLD AND NOT own_linker)
    target_link_options(${target} PRIVATE -fuse-ld=gold)
  endif()
endfunction()

# halvane_test_moc(<target>)
# The tests' classes are declared in their own files, which include their `.moc` at the end: moc
# reads each file alone (tests/test_moc.py), where AUTOMOC would have it read every header the
# file includes, most of a cold build's moc time.
function(halvane_test_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  set(moc_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_moc")
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT path MATCHES "\\.cpp$" OR NOT EXISTS "${path}")
      continue()
    endif()
    file(STRINGS "${path}" lines REGEX "^#include \"[^\"/]+\\.moc\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" moc "${line}")
      add_custom_command(OUTPUT "${moc_dir}/${moc}"
        COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tests/test_moc.py" $<TARGET_FILE:Qt6::moc>
                "${path}" "${moc_dir}/${moc}"
                "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>"
                "-D$<JOIN:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,;-D>"
        DEPENDS "${path}" "${PROJECT_SOURCE_DIR}/tests/test_moc.py"
        COMMENT "moc ${moc}"
        COMMAND_EXPAND_LISTS VERBATIM)
      target_sources(${target} PRIVATE "${moc_dir}/${moc}")
    endforeach()
  endforeach()
  target_include_directories(${target} PRIVATE "${moc_dir}")
endfunction()

# The options every test executable is built with, whether it holds one test or a folder's.
# A test's own code is compiled without optimisation: the libraries it checks keep theirs, and
# its objects compile in two thirds of the time.
function(halvane_test_executable target)
  set_property(GLOBAL APPEND PROPERTY HALVANE_TEST_TARGETS ${target})
  halvane_test_moc(${target})
  target_link_libraries(${target} PRIVATE Qt6::Test ${ARGN})
  halvane_lean_executable(${target})
  target_compile_options(${target} PRIVATE -O0)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PRIVATE halvane_testpaths)
  halvane_warnings(${target})
endfunction()

# CTest's entry <name>, run by `command`; every test runs in its own temporary HOME (TestHome.h
# sets it before the first path is computed).
function(halvane_add_test name label timeout env)
  add_test(NAME ${name} COMMAND ${ARGN})
  if(NOT timeout)
    set(timeout 300)
  endif()
  # A message given more values than it has places for drops the rest (a file's name, often),
  # and Qt only warns: the test fails on that warning, in its own output or an app it started.
  set_tests_properties(${name} PROPERTIES
    LABELS "${label}"
    TIMEOUT ${timeout}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;${env}"
    FAIL_REGULAR_EXPRESSION "QString::arg: Argument missing")
endfunction()

# halvane_test(<name> SOURCES ... LIBS ... LABEL <subsystem> [ENV ...])
# One Qt Test executable of its own, registered with CTest.
function(halvane_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  halvane_test_executable(${name} ${ARG_LIBS})
  halvane_add_test(${name} "${ARG_LABEL}" "${ARG_TIMEOUT}" "${ARG_ENV}" ${name})
endfunction()

# The main of every folder's test executable, compiled once.
function(halvane_test_main)
  if(TARGET halvane_testmain)
    return()
  endif()
  add_library(halvane_testmain OBJECT "${PROJECT_SOURCE_DIR}/tests/TestMain.cpp")
  set_target_properties(halvane_testmain PROPERTIES AUTOMOC OFF)
  target_link_libraries(halvane_testmain PRIVATE Qt6::Test)
  target_include_directories(halvane_testmain PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_compile_options(halvane_testmain PRIVATE -O0)
  if(NOT HALVANE_TEST_DEBUG_INFO)
    target_compile_options(halvane_testmain PRIVATE -g0)
  endif()
  halvane_warnings(halvane_testmain)
endfunction()

# halvane_test_folder(LABEL <subsystem> LIBS ... [ENV ...] [VIEW_TESTS tst_a tst_b ...])
# Every tst_<name>.cpp in the calling folder (as cmake/Sources.cmake lists them) is a test, so
# several people can add tests to one folder without touching this file. They are linked into one executable, tests_<folder>, which
# runs the test its first argument names; each is CTest's entry tst_<name> of its own. The
# sanitizer build leaves out the tests that render views (VIEW_TESTS); the normal build runs
# them. Sets HALVANE_TEST_EXE, the executable's target, for the folder's further settings.
# Where HALVANE_TEST_EXECUTABLE_PER_FILE is set, each file is an executable tst_<name> of its own.
function(halvane_test_folder)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS;ENV;VIEW_TESTS" ${ARGN})
  halvane_listed(TESTS tests)
  set(files "")
  set(names "")
  foreach(file IN LISTS tests)
    get_filename_component(name "${file}" NAME_WE)
    if(HALVANE_SANITIZE AND name IN_LIST ARG_VIEW_TESTS)
      continue()
    endif()
    list(APPEND files "${file}")
    list(APPEND names ${name})
  endforeach()
  if(HALVANE_TEST_EXECUTABLE_PER_FILE)
    foreach(file IN LISTS files)
      get_filename_component(name "${file}" NAME_WE)
      halvane_test(${name} SOURCES "${file}" LIBS ${ARG_LIBS} LABEL ${ARG_LABEL} ENV ${ARG_ENV})
    endforeach()
    return()
  endif()
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  string(TOLOWER "${folder}" lower)
  set(target tests_${lower})
  halvane_test_main()
  add_executable(${target} ${files} $<TARGET_OBJECTS:halvane_testmain>)
  target_compile_definitions(${target} PRIVATE HALVANE_TEST_FOLDER)
  # Most of a test file's compile is parsing the same Qt headers: a folder's tests are compiled
  # several at a time as one (a unity build), in groups where no two files define one name for
  # themselves or differ in their `using` lines or X11's headers (tests/unity_groups.py), and each
  # file's entry has a name of its own (HALVANE_UNITY_ID, TestHome.h). Each link first checks
  # that the files still fit their groups: one that no longer does is regrouped by running CMake
  # again.
  set(grouped "")
  if(files AND (NOT DEFINED CMAKE_UNITY_BUILD OR CMAKE_UNITY_BUILD))
    execute_process(COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tests/unity_groups.py" 8 ${files}
      OUTPUT_VARIABLE numbers COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" numbers "${numbers}")
    string(REPLACE "\n" ";" numbers "${numbers}")
    foreach(file number IN ZIP_LISTS files numbers)
      set_source_files_properties("${file}" PROPERTIES UNITY_GROUP "tests_${number}")
      list(APPEND grouped "${file}=${number}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP
      UNITY_BUILD_UNIQUE_ID HALVANE_UNITY_ID)
    # A test's class holding a type of its file's anonymous namespace is sound in a file of its
    # own; GCC warns of it once the file is included in a group's, as it would in a header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  halvane_test_executable(${target} ${ARG_LIBS})
  # The files share the executable's namespace: a class, or an inline or template function,
  # defined at namespace scope under one name in two of them is one definition to the linker,
  # which keeps either silently. Each link first checks the files for such a repeat; file-local
  # helpers belong in an anonymous namespace.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tests/one_definition.py" ${files}
    VERBATIM)
  if(grouped)
    add_custom_command(TARGET ${target} PRE_LINK
      COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tests/unity_groups.py" --check ${grouped}
      VERBATIM)
  endif()
  foreach(name IN LISTS names)
    halvane_add_test(${name} "${ARG_LABEL}" "" "${ARG_ENV}" ${target} ${name})
  endforeach()
  set(HALVANE_TEST_EXE ${target} PARENT_SCOPE)
endfunction()

# Sources of a folder shared by several subsystems: every .cpp/.h in it joins the library (as
# cmake/Sources.cmake lists them).
function(halvane_glob_sources out)
  halvane_listed(SOURCES files)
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
  halvane_unity(halvane_engine_${name} ${ARG_SOURCES})
  target_include_directories(halvane_engine_${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(halvane_engine_${name} PRIVATE Qt6::Core Qt6::Gui ${ARG_LIBS})
  set_target_properties(halvane_engine_${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${HALVANE_ENGINE_DIR}"
    CXX_VISIBILITY_PRESET hidden)
  halvane_warnings(halvane_engine_${name})
  set_property(GLOBAL APPEND PROPERTY HALVANE_ENGINES halvane_engine_${name})
endfunction()

# Tests that launch the whole app: it owns the app's name on the session bus, so each runs on a
# bus of its own (the test main re-runs itself under dbus-run-session when it reads
# HALVANE_TEST_OWN_BUS), and one at a time beside the other tests.
function(halvane_launched_app_tests)
  foreach(name IN LISTS ARGN)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT HALVANE_TEST_OWN_BUS=1)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK launched_app)
  endforeach()
endfunction()

# Tests that use the real keyring run one at a time: some lock and unlock it on purpose.
function(halvane_keyring_tests)
  foreach(name IN LISTS ARGN)
    if(TEST ${name})
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK keyring)
    endif()
  endforeach()
endfunction()

# halvane_bytecode_views(<target>)
# The views are compiled to the engine's byte code alone, not ahead into C++: qmlcachegen's C++
# for every binding and function was a third of the app's cold build and over 2 MB of code
# resident once every tab had been shown, for views whose bindings run rarely and briefly. The
# engine runs the byte code, and compiles what runs often itself. The same QML gives the same
# file, so a view's object comes from the compiler cache in any clone. (The `compiler` lint in
# qmllint_views still keeps every view typed.)
#
# Each of those files parses the same Qt headers for a few lines of its own, so the files of one
# view folder are compiled as one (a unity build grouped by folder), and a changed or added view
# recompiles its folder's group only. The module's hand-written C++ is left out of the groups
# (it has options of its own). Call it in the folder of the QML module, after its QML files were added.
function(halvane_bytecode_views target)
  set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
  set(found FALSE)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "/\\.rcc/qmlcache/${target}_(.*)_(qml|js|mjs)\\.cpp$")
      # "Settings/Panes/GeneralPane" is grouped as "Settings_Panes", a view at the top as "top".
      get_filename_component(group "${CMAKE_MATCH_1}" DIRECTORY)
      string(REPLACE "/" "_" group "${group}")
      if(NOT group)
        set(group top)
      endif()
      set_source_files_properties("${source}" PROPERTIES UNITY_GROUP "${group}")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT DEFINED CMAKE_UNITY_BUILD OR CMAKE_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endif()
  if(NOT found)
    message(FATAL_ERROR "halvane_bytecode_views(${target}): no qmlcachegen output among its sources")
  endif()
endfunction()

# halvane_qml(<how> <Class> [IN <header>] [AS <name>])
# Makes a class of the calling folder's library a type of the views' QML module, with one line
# beside the library's sources: the views' module gathers every such line into its generated
# declarations (halvane_views_qml_types.h), so the module's type information knows each
# property, signal and invokable, and no central file lists the stores. <header> is the class's
# header in the calling folder (<Class>.h when not given); <name> is the name the views use (the
# class's own when not given; for a VALUE, the class's with a small first letter).
#   SINGLETON  a store the engine's owner hands over (ViewStores); a view that reads one its
#              engine wasn't handed stops the process at once, naming it
#   OWN        a singleton that an engine not handed one makes for itself (measures, a palette)
#   ELEMENT    a type the views create themselves
#   MADE       a type a store makes and hands out, which the views name but can't create
#   LISTED     a type the views reach only through a store's property (a list model)
#   VALUE      a Q_GADGET record the views read as a value
#   ENUMS      a Q_NAMESPACE whose enums the views compare by name
function(halvane_qml how class)
  cmake_parse_arguments(ARG "" "IN;AS" "" ${ARGN})
  set(kinds SINGLETON OWN ELEMENT MADE LISTED VALUE ENUMS)
  if(NOT how IN_LIST kinds OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "halvane_qml(${how} ${class} ${ARGN}): write halvane_qml(<${kinds}> <Class> [IN <header>] [AS <name>])")
  endif()
  get_property(written GLOBAL PROPERTY HALVANE_QML_WRITTEN)
  if(written)
    message(FATAL_ERROR "halvane_qml(${how} ${class}): the views' types were already written; register it in a library the views link")
  endif()
  if(NOT ARG_IN)
    string(REGEX REPLACE ".*::" "" ARG_IN "${class}")
    set(ARG_IN "${ARG_IN}.h")
  endif()
  file(RELATIVE_PATH header "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_IN}")
  if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_IN}")
    message(FATAL_ERROR "halvane_qml(${how} ${class}): no header ${header}")
  endif()
  if(NOT ARG_AS)
    string(REGEX REPLACE ".*::" "" ARG_AS "${class}")
    if(how STREQUAL "VALUE")
      string(SUBSTRING "${ARG_AS}" 0 1 first)
      string(SUBSTRING "${ARG_AS}" 1 -1 rest)
      string(TOLOWER "${first}" first)
      set(ARG_AS "${first}${rest}")
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY HALVANE_QML_TYPES "${how}|${class}|${header}|${ARG_AS}")
endfunction()

# Writes the declarations of every halvane_qml() line into <file>, rewriting it only when they
# changed; called once, at the end of the configure step (src/Views/CMakeLists.txt defers it).
function(halvane_write_qml_types file)
  set_property(GLOBAL PROPERTY HALVANE_QML_WRITTEN TRUE)
  get_property(entries GLOBAL PROPERTY HALVANE_QML_TYPES)
  set(includes "")
  set(body "")
  set(handed "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 how)
    list(GET parts 1 class)
    list(GET parts 2 header)
    list(GET parts 3 name)
    list(APPEND includes "#include \"${header}\"")
    string(REPLACE "::" "_" id "${class}")
    if(how STREQUAL "SINGLETON" OR how STREQUAL "OWN")
      if(how STREQUAL "SINGLETON")
        set(make "ViewSingletons::given<${class}>(engine, \"${name}\")")
        string(APPEND handed "        {&${class}::staticMetaObject, \"${name}\"},\n")
      else()
        set(make "ViewSingletons::givenOrOwn<${class}>(engine)")
      endif()
      string(APPEND body "struct ${name}Singleton {\n    Q_GADGET\n    QML_FOREIGN(${class})\n    QML_NAMED_ELEMENT(${name})\n    QML_SINGLETON\npublic:\n    static ${class}* create(QQmlEngine* engine, QJSEngine*) { return ${make}; }\n};\n\n")
    elseif(how STREQUAL "ENUMS")
      string(APPEND body "namespace ${id}Foreign {\nQ_NAMESPACE\nQML_FOREIGN_NAMESPACE(${class})\nQML_NAMED_ELEMENT(${name})\n} // namespace ${id}Foreign\n\n")
    else()
      if(how STREQUAL "ELEMENT")
        set(what "QML_NAMED_ELEMENT(${name})")
      elseif(how STREQUAL "MADE")
        set(what "QML_NAMED_ELEMENT(${name})\n    QML_UNCREATABLE(\"Made by a store\")")
      elseif(how STREQUAL "LISTED")
        set(what "QML_ANONYMOUS")
      else()
        set(what "QML_VALUE_TYPE(${name})")
      endif()
      string(APPEND body "struct ${id}Foreign {\n    Q_GADGET\n    QML_FOREIGN(${class})\n    ${what}\n};\n\n")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES includes)
  list(SORT includes)
  list(JOIN includes "\n" includes)
  set(content "#pragma once\n\n// Written by halvane_qml() (cmake/Halvane.cmake) from the lines beside each library's sources;\n// don't edit it.\n\n${includes}\n#include \"Views/ViewSingletons.h\"\n\n#include <QQmlEngine>\n\n${body}namespace ViewSingletons {\n\n// Every store an engine's owner hands over, with the name the views know it by.\ninline QList<Handed> handedOver()\n{\n    return {\n${handed}    };\n}\n\n} // namespace ViewSingletons\n")
  file(WRITE "${file}.new" "${content}")
  file(COPY_FILE "${file}.new" "${file}" ONLY_IF_DIFFERENT)
  file(REMOVE "${file}.new")
endfunction()
