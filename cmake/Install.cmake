# Install rules and the Debian package (scripts/package).
#
# The executable goes to bin/ with brask as a link to it; the UI module and the engine modules
# are private, in HALVANE_PRIVATE_LIBDIR (Halvane.cmake), where the executable looks for them relative to itself
# (UiModule, EngineModule), so an installed tree runs from any prefix or DESTDIR. The desktop
# entry, icons, metainfo and manual pages go to share/.

include(GNUInstallDirs)
set(package_dir "${CMAKE_BINARY_DIR}/package")

install(TARGETS halvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(MAKE_DIRECTORY "${package_dir}")
file(CREATE_LINK halvane "${package_dir}/brask" SYMBOLIC)
install(FILES "${package_dir}/brask" DESTINATION ${CMAKE_INSTALL_BINDIR})

get_property(engines GLOBAL PROPERTY HALVANE_ENGINES)
install(TARGETS halvane_ui ${engines} LIBRARY DESTINATION ${HALVANE_PRIVATE_LIBDIR})

# The desktop entry names the program by name: it is on PATH wherever the package puts it.
set(app_package "${PROJECT_SOURCE_DIR}/src/App/Package")
set(HALVANE_DESKTOP_EXEC halvane)
configure_file("${app_package}/io.halvane.Halvane.desktop.in" "${package_dir}/io.halvane.Halvane.desktop" @ONLY)
configure_file("${app_package}/io.halvane.Halvane.metainfo.xml.in" "${package_dir}/io.halvane.Halvane.metainfo.xml" @ONLY)
install(FILES "${package_dir}/io.halvane.Halvane.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${package_dir}/io.halvane.Halvane.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the scalable drawing, and PNGs drawn from it at the sizes panels and menus ask for.
set(icon_svg "${PROJECT_SOURCE_DIR}/src/App/io.halvane.Halvane.svg")
set(HALVANE_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(halvane_render_icon "${app_package}/RenderIcon.cpp")
target_link_libraries(halvane_render_icon PRIVATE Qt6::Gui Qt6::Svg)
halvane_warnings(halvane_render_icon)
set(icon_pngs)
foreach(size IN LISTS HALVANE_ICON_SIZES)
  list(APPEND icon_pngs "${package_dir}/icons/${size}x${size}/apps/io.halvane.Halvane.png")
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
  COMMAND halvane_render_icon "${icon_svg}" "${package_dir}/icons" ${HALVANE_ICON_SIZES}
  DEPENDS halvane_render_icon "${icon_svg}"
  COMMENT "Drawing the app icon's PNG sizes"
  VERBATIM)
install(FILES "${icon_svg}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS HALVANE_ICON_SIZES)
  install(FILES "${package_dir}/icons/${size}x${size}/apps/io.halvane.Halvane.png"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages: brask's is made from its own help by the built tool (in a home of its own, so the
# build never touches the builder's), so it can't drift from `brask help`.
set(man_home "${package_dir}/man-home")
add_custom_command(OUTPUT "${package_dir}/brask.1.gz"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${man_home}"
  COMMAND "${CMAKE_COMMAND}" -E env "HOME=${man_home}" "XDG_CONFIG_HOME=${man_home}/.config"
          "XDG_DATA_HOME=${man_home}/.local/share" $<TARGET_FILE:halvane> brask _man > "${package_dir}/brask.1"
  COMMAND gzip -9nf "${package_dir}/brask.1"
  DEPENDS halvane
  COMMENT "Writing brask's manual page"
  VERBATIM)
add_custom_command(OUTPUT "${package_dir}/halvane.1.gz"
  COMMAND gzip -9nc "${app_package}/halvane.1" > "${package_dir}/halvane.1.gz"
  DEPENDS "${app_package}/halvane.1"
  VERBATIM)
install(FILES "${package_dir}/brask.1.gz" "${package_dir}/halvane.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's own documents.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${package_dir}/changelog"
  "halvane (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- Halvane <support@halvane.io>  ${changelog_date}\n")
add_custom_command(OUTPUT "${package_dir}/changelog.gz"
  COMMAND gzip -9nc "${package_dir}/changelog" > "${package_dir}/changelog.gz"
  DEPENDS "${package_dir}/changelog"
  VERBATIM)
install(FILES "${app_package}/copyright" "${package_dir}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/halvane)

add_custom_target(halvane_package_files ALL
  DEPENDS ${icon_pngs} "${package_dir}/brask.1.gz" "${package_dir}/halvane.1.gz" "${package_dir}/changelog.gz")

# The Debian package. Depends: what the shared libraries need (dpkg-shlibdeps) and what the app
# runs or loads by name, read from scripts/deps so that list stays the only one.
function(halvane_deps_list name out)
  file(READ "${PROJECT_SOURCE_DIR}/scripts/deps" deps)
  # Comments first: they may hold parentheses.
  string(REGEX REPLACE "#[^\n]*" "" deps "${deps}")
  string(REGEX MATCH "\n${name}=\\(([^)]*)\\)" block "${deps}")
  string(REGEX REPLACE "[ \t\n]+" ";" words "${CMAKE_MATCH_1}")
  list(REMOVE_ITEM words "")
  list(JOIN words ", " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/scripts/deps")
halvane_deps_list(RUNTIME runtime_depends)
halvane_deps_list(SUGGESTS runtime_suggests)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Halvane <support@halvane.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "notch panel for coding agents, widgets and files")
# One string: set() with several would join them as a list, with a ";" at each line start.
string(CONCAT CPACK_PACKAGE_DESCRIPTION "Halvane turns the top centre of the screen into a small black notch panel.\n"
  "At rest it shows one live activity (a coding agent waiting for approval, a\n"
  "pushed message, a timer); on hover, on a drop or with its hot key it opens\n"
  "into tabs: agents, AI usage, script widgets, file actions, clipboard, Later,\n"
  "media, shelf, reminders, today, focus, system, quick tools and screenshots.\n"
  "The same program is brask, a command-line tool for widgets, pushes, Later\n"
  "items, reminders and secrets, and the installer of the coding agents' hooks.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://halvane.io")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${runtime_depends}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "${runtime_suggests}")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Only what the install rules above name: the tests and benchmarks have none.
include(CPack)
