# Desktop integration for `cmake --install`, an `uninstall` target for such an install,
# and the Debian package (`cpack -G DEB`, or the `package` target).

set(QUILLSTOW_APP_ID io.github.quillstow.Quillstow)

# The installed program finds its libraries where the linker found them, wherever it is
# started from; no path relative to the binary.
set_target_properties(quillstow PROPERTIES INSTALL_RPATH "" INSTALL_RPATH_USE_LINK_PATH TRUE)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUILLSTOW_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUILLSTOW_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The same file is the window icon; installed under the application id, which is the
# name the desktop entry asks the icon theme for. Scalable is enough for every current
# menu, so no fixed-size copies are made.
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/quillstow.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${QUILLSTOW_APP_ID}.svg)

# The manual page, the copyright and the changelog, where Debian keeps them: manual pages
# and changelogs compressed to the full, without the time stamp that would make two builds
# of the same sources differ.
set(QUILLSTOW_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quillstow)
foreach(document quillstow.1 changelog)
    add_custom_command(OUTPUT ${document}.gz
        COMMAND sh -c "gzip -9n -c '${PROJECT_SOURCE_DIR}/packaging/${document}' > '${document}.gz'"
        DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${document}
        VERBATIM)
endforeach()
add_custom_target(quillstow-documents ALL DEPENDS quillstow.1.gz changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/quillstow.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz
    DESTINATION ${QUILLSTOW_DOC_DIR})

# Removes what the last `cmake --install` of this build folder wrote (same DESTDIR).
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
            -P ${PROJECT_SOURCE_DIR}/packaging/uninstall.cmake
    COMMENT "Removing the installed files"
    VERBATIM)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillstow)
set(CPACK_PACKAGE_VENDOR "Quillstow")
set(CPACK_PACKAGE_CONTACT "Quillstow developers <developers@quillstow.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multiple-document workspace for rich text and folders")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quillstow is one main window that holds rich-text document windows and
web-browser panes. Documents are written and formatted, opened and saved as
Rich Text Format files, printed and moved through the clipboard; browser panes
show folders of the local disk or any address. A date stamp stands on the
toolbar.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binary links come from dpkg-shlibdeps; the rest are run-time plugins
# the linker cannot see: the SVG icon engine for the icon, Wayland for Wayland sessions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Faces with the metrics of the fonts documents name, which fontconfig's aliases put in
# their place: without them lines and pages break elsewhere than in other word processors.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-crosextra-carlito, fonts-crosextra-caladea")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6svg6, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
