# What `cmake --install` puts under the prefix, and the Debian package that
# CPack makes of the same files.
include(GNUInstallDirs)

# The AppStream component's ID, which names the desktop entry too. It must be
# a reverse domain name; the project has no domain of its own.
set(VGADEMO_APP_ID io.github.vgademo.vgademo)

find_program(GZIP gzip REQUIRED)
# -n keeps the name and time out of the file, so a build makes the same bytes.
function(vgademo_gzip source target)
  add_custom_command(OUTPUT ${target} COMMAND ${GZIP} -9nc ${source} > ${target} DEPENDS ${source} VERBATIM)
endfunction()

configure_file(docs/vgademo.6.in vgademo.6 @ONLY)
vgademo_gzip(${CMAKE_BINARY_DIR}/vgademo.6 ${CMAKE_BINARY_DIR}/vgademo.6.gz)
vgademo_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_target(vgademo_compressed_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/vgademo.6.gz ${CMAKE_BINARY_DIR}/changelog.gz)

# The package's and the metainfo's description, in lines that fit Debian's 80
# columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Twelve animated drawing effects fill a 640x480 screen of 16 palette colours,\n"
  "one after another, each until a key is pressed: bouncing shapes, fans of\n"
  "lines, specks and a wanderer, trails of circles, a shrinking window, nested\n"
  "and closing squares, rippling rings, sliding lines and sweeps. Any key moves\n"
  "on to the next effect; Escape ends the program. It runs full screen or in a\n"
  "window, at the pace of a PC of the early 1990s or faster, and the same start\n"
  "gives the same run on every machine. A headless mode writes any run as an\n"
  "animated GIF, a screenshot or a report.")
configure_file(packaging/vgademo.desktop.in ${VGADEMO_APP_ID}.desktop @ONLY)
configure_file(packaging/metainfo.xml.in ${VGADEMO_APP_ID}.metainfo.xml @ONLY)

# Debian's machine-readable copyright, its holder and text taken from LICENSE:
# the text indented by a space, its blank lines written as " .".
file(READ LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${license}")
set(VGADEMO_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" license "${license}")
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license " ${license}")
set(VGADEMO_LICENSE_TEXT "${license}")
configure_file(packaging/copyright.in copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)

# Debian's games go in games/ under the prefix (its policy, 11.11), not bin/.
install(TARGETS vgademo RUNTIME DESTINATION games)
if(VGADEMO_WINDOW)
  install(TARGETS vgademo_window LIBRARY DESTINATION ${VGADEMO_MODULE_INSTALL_DIR})
endif()
if(FFMPEG_FOUND)
  install(TARGETS vgademo_video LIBRARY DESTINATION ${VGADEMO_MODULE_INSTALL_DIR})
endif()
install(FILES ${CMAKE_BINARY_DIR}/vgademo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/${VGADEMO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${VGADEMO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY packaging/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The screensaver's entry, where Debian's xscreensaver looks: its settings,
# and the program among the screensaver's own as a link to the one in games/.
set(VGADEMO_SCREENSAVER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
file(RELATIVE_PATH screensaver_link_target /${VGADEMO_SCREENSAVER_DIR} /games/vgademo)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/screensaver)
file(CREATE_LINK ${screensaver_link_target} ${CMAKE_BINARY_DIR}/screensaver/vgademo SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/screensaver/vgademo DESTINATION ${VGADEMO_SCREENSAVER_DIR})
install(FILES packaging/screensaver/vgademo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# It runs as a screensaver module for this one.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "vgademo maintainers <maintainers@users.noreply.c-seed-36126ef0.example>")
set(CPACK_STRIP_FILES ON)
# Debian's modes for directories, whatever the umask of whoever packs it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
