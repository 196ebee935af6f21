# The Windows program's resources: its icon, packed at build time from the
# desktop's icons (packaging/icons), its version, the project's, and its
# manifest, through windres.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(VGADEMO_ICON_SIZES 16 32 48 64 128 256)
set(icon_pngs)
foreach(size ${VGADEMO_ICON_SIZES})
  list(APPEND icon_pngs ${PROJECT_SOURCE_DIR}/packaging/icons/${size}x${size}/apps/vgademo.png)
endforeach()
set(VGADEMO_ICO ${CMAKE_BINARY_DIR}/vgademo.ico)
add_custom_command(OUTPUT ${VGADEMO_ICO}
                   COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows/ico.py ${VGADEMO_ICO} ${icon_pngs}
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/ico.py ${icon_pngs} VERBATIM)

file(READ LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${license}")
set(VGADEMO_COPYRIGHT "${CMAKE_MATCH_1}")
configure_file(packaging/windows/vgademo.manifest.in ${CMAKE_BINARY_DIR}/vgademo.manifest @ONLY)
configure_file(packaging/windows/vgademo.rc.in ${CMAKE_BINARY_DIR}/vgademo.rc @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
set_source_files_properties(${CMAKE_BINARY_DIR}/vgademo.rc PROPERTIES OBJECT_DEPENDS ${VGADEMO_ICO})
target_sources(vgademo PRIVATE ${CMAKE_BINARY_DIR}/vgademo.rc)
