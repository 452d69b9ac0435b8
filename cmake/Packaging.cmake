# A Debian package of what `cmake --install` installs: `cpack -G DEB` in the
# build folder, or the target `package`, writes velmaro_<version>_<arch>.deb.
# Its library dependencies are computed from the program by dpkg-shlibdeps
# (package dpkg-dev); the Japanese font the window asks for is added to them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmaro developers")
set(VELMARO_PACKAGE_MAINTAINER "The Velmaro developers <velmaro@localhost>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${VELMARO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch file renamer with a Japanese interface")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmaro renames many files of one folder at once. Pick a folder and every
file in it becomes a row of a list with its current and its new name; seven
tools build the new names (insert, delete, swap around a delimiter, replace,
full-width/half-width, case) and a search filter narrows the list. Nothing
changes on disk until you execute, no existing file is ever replaced, and the
last execution can be undone. The window is in Japanese.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window icon is an SVG image: Qt reads it through a plug-in that no
# library dependency names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, libqt6svg6")

include(CPack)
