# What `cmake --install` puts under the prefix and what `cpack -G DEB` packs:
# the viewer and its set-up commands in bin/, the language modules and the
# test card, which only ever reach the viewer through links beside it, in
# share/oculview/, the manual page and the README.
include(GNUInstallDirs)
set(OCULVIEW_DATA_DESTINATION "${CMAKE_INSTALL_DATADIR}/oculview")
set(OCULVIEW_DOC_DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/oculview")

install(TARGETS oculview RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES ${OCULVIEW_DATA_FILES} DESTINATION "${OCULVIEW_DATA_DESTINATION}")
install(PROGRAMS "${CMAKE_SOURCE_DIR}/tools/oculview-folder" DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(PROGRAMS "${CMAKE_SOURCE_DIR}/tools/install-first-run" DESTINATION "${CMAKE_INSTALL_BINDIR}"
        RENAME oculview-install-first-run)
install(FILES "${CMAKE_SOURCE_DIR}/README.md" DESTINATION "${OCULVIEW_DOC_DESTINATION}")

# Manual pages go compressed, without a time stamp, as Debian keeps them.
find_program(OCULVIEW_GZIP NAMES gzip REQUIRED)
set(OCULVIEW_MAN_PAGE "${CMAKE_BINARY_DIR}/oculview.1.gz")
add_custom_command(
  OUTPUT "${OCULVIEW_MAN_PAGE}"
  COMMAND "${OCULVIEW_GZIP}" -9n -c "${CMAKE_SOURCE_DIR}/docs/oculview.1" > "${OCULVIEW_MAN_PAGE}"
  DEPENDS "${CMAKE_SOURCE_DIR}/docs/oculview.1"
  COMMENT "Compressing the manual page")
add_custom_target(oculview_man_page ALL DEPENDS "${OCULVIEW_MAN_PAGE}")
install(FILES "${OCULVIEW_MAN_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# In the build folder the command finds the viewer, the modules and the card
# beside it, as in an installed tree it finds them through ../share.
configure_file("${CMAKE_SOURCE_DIR}/tools/oculview-folder" "${CMAKE_BINARY_DIR}/src/oculview-folder" COPYONLY)

set(CPACK_PACKAGE_NAME oculview)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "OculView maintainers <maintainers@oculview.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen viewer for stereoscopic pictures (JPS, MPO, side-by-side BMP)")
set(CPACK_PACKAGE_DESCRIPTION "Shows the stereo pictures of a folder full screen, one eye's view to each \
eye, in every common stereo output: anaglyph glasses, side-by-side and top-bottom 3-D TVs, \
interleaved panels, shutter glasses and OpenGL quad-buffer stereo.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package holds the program without its debugging information, as a
# distribution's does; the resources are a section of their own and stay.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Libraries the viewer links come from dpkg-shlibdeps (through `file`, which
# CPack needs to find the programs among the files). Those it opens itself
# when first needed are invisible to it: SDL2 for the window, FreeType and
# fontconfig for every text; libpng only for the test interfaces' captures.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libfreetype6, libfontconfig1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpng16-16")
include(CPack)
