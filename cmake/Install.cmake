# What `cmake --install` puts in place and what CPack packs (a Debian package and a tarball):
#   bin/ludo, bin/ludo-webview (the in-game web page, started by ludo from beside itself),
#   bin/ludo-server, bin/ludo-wire
#   share/ludo/assets/       sprites, the language file and the synthesised sounds
#   share/applications/ludo.desktop, share/icons/hicolor/scalable/apps/ludo.svg
# An installed ludo finds its assets from where it runs (../share/ludo/assets), so the tree can be
# moved (the tarball) and DESTDIR installs work.
include(GNUInstallDirs)

foreach(program ludo ludo-webview ludo-server ludo-wire)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ludo/assets
        PATTERN "README.md" EXCLUDE)
install(DIRECTORY ${LUDO_GENERATED_ASSETS_DIR}/sounds DESTINATION ${CMAKE_INSTALL_DATADIR}/ludo/assets
        PATTERN ".stamp" EXCLUDE)
# The desktop entry: the game in the menus, and the handler of its links' scheme (which must be the
# deployment's link_scheme).
set(LUDO_LINK_SCHEME "ludo" CACHE STRING "URL scheme of the game's links (the link_scheme setting)")
configure_file(${PROJECT_SOURCE_DIR}/packaging/ludo.desktop.in ${PROJECT_BINARY_DIR}/ludo.desktop @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ludo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/sprites/Dice/6.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ludo.svg)

set(CPACK_PACKAGE_NAME ludo)
set(CPACK_PACKAGE_VENDOR "Ludo")
set(CPACK_PACKAGE_CONTACT "Ludo developers <ludo@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ludo board game: online tables, the computer, pass-and-play")
set(CPACK_PACKAGE_DESCRIPTION "The Ludo game client (SDL2 window or headless) with its assets, and \
ludo-server, the reference operator (game server and HTTPS API) for development and tests.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the libraries' packages, read from the programs themselves
# The fonts, the opener and GTK (loaded when the file chooser first opens) are found at run time,
# not linked, so the package reader cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fontconfig, xdg-utils, libgtk-3-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-lohit-deva, fonts-lohit-gujr, fonts-lohit-guru")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
