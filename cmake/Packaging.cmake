# Desktop integration, the documentation and the Debian package.
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/bellwick.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/bellwick.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page and the changelog go in compressed, as Debian wants them (-n: no name or
# time stamp, so the package is reproducible).
set(BELLWICK_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
configure_file(${CMAKE_SOURCE_DIR}/resources/debian/bellwick.1 ${BELLWICK_DOC_DIR}/bellwick.1 @ONLY)
add_custom_command(
  OUTPUT ${BELLWICK_DOC_DIR}/bellwick.1.gz ${BELLWICK_DOC_DIR}/changelog.gz
  COMMAND sh -c "gzip -9n -c '${BELLWICK_DOC_DIR}/bellwick.1' > '${BELLWICK_DOC_DIR}/bellwick.1.gz'"
  COMMAND sh -c "gzip -9n -c '${CMAKE_SOURCE_DIR}/resources/debian/changelog' > '${BELLWICK_DOC_DIR}/changelog.gz'"
  DEPENDS ${BELLWICK_DOC_DIR}/bellwick.1 ${CMAKE_SOURCE_DIR}/resources/debian/changelog
  VERBATIM)
add_custom_target(bellwick_docs ALL
  DEPENDS ${BELLWICK_DOC_DIR}/bellwick.1.gz ${BELLWICK_DOC_DIR}/changelog.gz)
install(FILES ${BELLWICK_DOC_DIR}/bellwick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright ${BELLWICK_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bellwick)
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME bellwick)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bellwick)
set(CPACK_PACKAGE_VENDOR "Bellwick")
set(CPACK_PACKAGE_CONTACT "Bellwick developers <dev@bellwick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tray app that talks back when your machine or coding agents need you")
# Lines of the control file's long description stay under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Bellwick sits in the tray and plays short, funny voice clips when the"
  "charger is plugged in or pulled, the battery is full or low, the CPU stays"
  "pegged, Wi-Fi connects, drops or lags, a USB device comes or goes, and when"
  "your coding agents (Claude Code, Codex, Gemini CLI, Qwen Code, GitHub"
  "Copilot CLI, OpenCode, Factory Droid, Kilo CLI, pi, Cline CLI) need you or"
  "have finished.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${BELLWICK_WEBSITE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its plugins at run time, so shlibdeps cannot see them: the menu and window symbols are
# SVGs, drawn by the svg icon engine and image format plugins of libqt6svg6. The xcb platform
# plugin ships in libqt6gui6, which the binary links anyway.
# The decoding helper opens flite's voice by name to speak the project's name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6 (>= 6.4), libflite1")
# The first-run announcement carries an emoji, which is left out without a colour emoji font.
# Qt's Wayland platform is recommended, not required: without it Qt runs on X11 (XWayland on a
# Wayland desktop), and the tray item is the same StatusNotifierItem on both.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "pulseaudio | pipewire-pulse, upower, fonts-noto-color-emoji, qt6-wayland")
set(CPACK_STRIP_FILES ON)
include(CPack)
