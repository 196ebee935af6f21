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
# One for the program and one for the screensaver (src/app/saver_main.cpp),
# each under its own name.
foreach(file vgademo.exe vgademo.scr)
  set(VGADEMO_FILE_NAME ${file})
  configure_file(packaging/windows/vgademo.rc.in ${CMAKE_BINARY_DIR}/${file}.rc @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/${file}.rc PROPERTIES OBJECT_DEPENDS ${VGADEMO_ICO})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
target_sources(vgademo PRIVATE ${CMAKE_BINARY_DIR}/vgademo.exe.rc)

# The packages beside the executables: a zip of the program, the
# screensaver, the README and the licence, and the installer
# (packaging/windows/vgademo.nsi, by Debian's nsis), which shows the icon.
find_program(ZIP_PROGRAM zip REQUIRED)
find_program(MAKENSIS_PROGRAM makensis REQUIRED)
set(windows_name vgademo-${PROJECT_VERSION}-windows-x64)
set(windows_zip ${CMAKE_BINARY_DIR}/${windows_name}.zip)
set(windows_setup ${CMAKE_BINARY_DIR}/${windows_name}-setup.exe)
set(windows_stage ${CMAKE_BINARY_DIR}/zip/${windows_name})

# Inside the zip one folder named by the version, the licence as a text file
# Windows opens by its name.
add_custom_command(OUTPUT ${windows_zip}
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip ${windows_zip}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_stage}
                   COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vgademo> $<TARGET_FILE:vgademo_scr>
                           ${PROJECT_SOURCE_DIR}/README.md ${windows_stage}
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${windows_stage}/LICENSE.txt
                   COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
                           ${ZIP_PROGRAM} -q -X -r ${windows_zip} ${windows_name}
                   DEPENDS vgademo vgademo_scr ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
                   VERBATIM)

set(windows_script ${PROJECT_SOURCE_DIR}/packaging/windows/vgademo.nsi)
add_custom_command(OUTPUT ${windows_setup}
                   COMMAND ${MAKENSIS_PROGRAM} -V2 -DVERSION=${PROJECT_VERSION}
                           -DBUILD_DIR=$<TARGET_FILE_DIR:vgademo> -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                           -DICON=${VGADEMO_ICO} -DOUTFILE=${windows_setup} ${windows_script}
                   DEPENDS vgademo vgademo_scr ${windows_script} ${VGADEMO_ICO} ${PROJECT_SOURCE_DIR}/README.md
                           ${PROJECT_SOURCE_DIR}/LICENSE
                   VERBATIM)

add_custom_target(vgademo_windows_packages ALL DEPENDS ${windows_zip} ${windows_setup})
