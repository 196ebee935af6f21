# The Windows packages, made by every Windows build beside the executables:
# a zip of the program, the screensaver, the README and the licence, and the
# installer (packaging/windows/vgademo.nsi, by Debian's nsis), which shows
# the program's icon, VGADEMO_ICON, made from the committed PNG icons.
find_program(ZIP_PROGRAM zip REQUIRED)
find_program(MAKENSIS_PROGRAM makensis REQUIRED)
find_package(Python3 COMPONENTS Interpreter REQUIRED)

set(VGADEMO_ICON ${CMAKE_BINARY_DIR}/vgademo.ico)
set(windows_icon_script ${PROJECT_SOURCE_DIR}/packaging/windows/icon.py)
file(GLOB windows_icon_images ${PROJECT_SOURCE_DIR}/packaging/icons/*/apps/vgademo.png)
add_custom_command(OUTPUT ${VGADEMO_ICON}
                   COMMAND Python3::Interpreter ${windows_icon_script} ${PROJECT_SOURCE_DIR}/packaging/icons
                           ${VGADEMO_ICON}
                   DEPENDS ${windows_icon_script} ${windows_icon_images}
                   VERBATIM)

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
                           -DICON=${VGADEMO_ICON} -DOUTFILE=${windows_setup} ${windows_script}
                   DEPENDS vgademo vgademo_scr ${windows_script} ${VGADEMO_ICON} ${PROJECT_SOURCE_DIR}/README.md
                           ${PROJECT_SOURCE_DIR}/LICENSE
                   VERBATIM)

add_custom_target(vgademo_windows_packages ALL DEPENDS ${windows_zip} ${windows_setup})
