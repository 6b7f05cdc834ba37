# SPDX-License-Identifier: GPL-3.0-or-later
# Installing Lumetick as a desktop program, and its Debian package.
#
#   <prefix>/lib/lumetick/            the program folder: the binary with
#                                     default.wav, ReadMe.txt, Lumetick.hlp
#   <prefix>/<libexecdir>/lumetick/lumetick-sound
#                                     the sound helper, started for each
#                                     sound (libexecdir: GNUInstallDirs')
#   <prefix>/bin/lumetick             relative symlink to the binary
#   <prefix>/share/applications/org.lumetick.Lumetick.desktop
#   <prefix>/share/icons/hicolor/NxN/apps/org.lumetick.Lumetick.png
#   <prefix>/share/icons/hicolor/scalable/apps/org.lumetick.Lumetick.svg
#   <prefix>/share/metainfo/org.lumetick.Lumetick.metainfo.xml
#   <prefix>/share/man/man1/lumetick.1.gz
#   <prefix>/share/doc/lumetick/copyright, changelog.gz
#
# The program looks for its files in the folder of its executable, and Qt
# finds that folder through /proc/self/exe, which resolves the symlink: so the
# real binary lives in the program folder and only a link goes on the PATH.
#
# The launcher, the icon and the AppStream data are all named after the
# AppStream id, which the program also gives Qt as its desktop file name, so
# that a dock matches the window to its launcher and icon.

set(LUMETICK_APP_ID org.lumetick.Lumetick)
set(LUMETICK_ICON_SIZES 16 32 48 64 128)

install(TARGETS lumetick RUNTIME DESTINATION ${LUMETICK_PROGRAM_DIR})
install(TARGETS lumetick-sound RUNTIME DESTINATION ${LUMETICK_SOUND_HELPER_DIR})
install(FILES
        ${CMAKE_SOURCE_DIR}/assets/default.wav
        ${CMAKE_SOURCE_DIR}/assets/ReadMe.txt
        ${CMAKE_SOURCE_DIR}/assets/Lumetick.hlp
    DESTINATION ${LUMETICK_PROGRAM_DIR})

# The command on the PATH. Made once in the build tree and installed as it
# is: file(INSTALL) copies a symlink as a symlink.
set(LUMETICK_LINK_DIR ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${LUMETICK_LINK_DIR})
file(CREATE_LINK ../${LUMETICK_PROGRAM_DIR}/lumetick ${LUMETICK_LINK_DIR}/lumetick SYMBOLIC)
install(FILES ${LUMETICK_LINK_DIR}/lumetick DESTINATION bin)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${LUMETICK_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${LUMETICK_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/assets/lumetick.svg
    DESTINATION share/icons/hicolor/scalable/apps RENAME ${LUMETICK_APP_ID}.svg)

# The manual page and the Debian changelog, compressed as Debian wants them
# (gzip -n: no name or time stamp, so the same sources give the same file),
# and the machine-readable copyright file.
set(LUMETICK_DOC_FILES)
foreach(doc debian/lumetick.1 debian/changelog)
    get_filename_component(name ${doc} NAME)
    set(gz ${CMAKE_BINARY_DIR}/doc/${name}.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
        COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" gzip ${CMAKE_SOURCE_DIR}/packaging/${doc} ${gz}
        DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${doc}
        COMMENT "Compressing ${name}"
        VERBATIM)
    list(APPEND LUMETICK_DOC_FILES ${gz})
endforeach()
add_custom_target(lumetick_docs ALL DEPENDS ${LUMETICK_DOC_FILES})
install(FILES ${CMAKE_BINARY_DIR}/doc/lumetick.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/debian/copyright
    DESTINATION share/doc/lumetick)

# Theme icons, converted from the project's XPM pictures by a small Qt tool
# so that the build needs no image program.
add_executable(lumetick_xpm2png ${CMAKE_SOURCE_DIR}/packaging/xpm2png.cpp)
target_link_libraries(lumetick_xpm2png PRIVATE Qt6::Gui)
set_target_properties(lumetick_xpm2png PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(LUMETICK_ICON_FILES)
foreach(size ${LUMETICK_ICON_SIZES})
    set(xpm ${CMAKE_SOURCE_DIR}/assets/alarm-clock-${size}.xpm)
    set(png ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${LUMETICK_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
        COMMAND lumetick_xpm2png ${xpm} ${png} ${size}
        DEPENDS lumetick_xpm2png ${xpm}
        COMMENT "Icon ${size}x${size}"
        VERBATIM)
    list(APPEND LUMETICK_ICON_FILES ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(lumetick_icons ALL DEPENDS ${LUMETICK_ICON_FILES})

# Tests of the installed layout and of the package: the install runs into a
# temporary prefix, and the installed command is started from there.
add_test(NAME install_layout
    COMMAND ${CMAKE_SOURCE_DIR}/packaging/test-install ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
add_test(NAME install_deb
    COMMAND ${CMAKE_SOURCE_DIR}/packaging/test-deb ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(install_layout install_deb PROPERTIES
    TIMEOUT 300 LABELS install SKIP_RETURN_CODE 77 RESOURCE_LOCK lumetick_install)

# The set-up script: what `make run` and `make test` would install, and that
# it never removes a package.
add_test(NAME setup_deps COMMAND ${CMAKE_SOURCE_DIR}/packaging/test-deps)
set_tests_properties(setup_deps PROPERTIES TIMEOUT 180 LABELS install SKIP_RETURN_CODE 77)

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME lumetick)
set(CPACK_PACKAGE_VENDOR "Lumetick developers")
set(CPACK_PACKAGE_CONTACT "Lumetick developers <lumetick@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "UTC and local clocks with a station ID reminder for radio amateurs")
# The long description, in lines short enough for a terminal's package tools.
set(CPACK_PACKAGE_DESCRIPTION
    "Lumetick is a small clock-and-alarm utility for amateur-radio operators.
One compact window shows UTC and the local time side by side. During a
contact it counts down the ten minutes to the next station identification
in the window title and sounds a reminder; every hour at hh:16:59 it sounds
the time-signal announcement alarm. Either alarm can flash the window
instead of, or as well as, making a sound.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binary links (Qt 6, SDL 2, the C++ runtime) come from
# dpkg-shlibdeps; Qt's X11 platform plugin ships in libqt6gui6, which that
# brings in. The fonts give the clocks their intended look.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Hamlib is loaded only when transmit detection asks a rigctld or flrig.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, libhamlib4")
set(CPACK_GENERATOR DEB)
include(CPack)
