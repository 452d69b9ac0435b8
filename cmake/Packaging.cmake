# A Debian package of what `cmake --install` installs: `cpack -G DEB` in the
# build folder, or the target `package`, writes velmaro_<version>-<revision>_<arch>.deb.
# Its library dependencies are computed from the program by dpkg-shlibdeps
# (package dpkg-dev); the Japanese font the window asks for is added to them.
# What only the package carries (the Maintainer field, the Debian changelog
# and lintian's override) is settled when cpack runs, in DebianPackage.cmake
# and DebianFiles.cmake beside this file.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmaro developers")
# The project publishes no address of its own, so the package names whoever
# builds it, as Debian's own tools do: this setting, or else DEBFULLNAME and
# DEBEMAIL in the environment of cpack. With neither, cpack stops and says so
# rather than invent an address.
set(VELMARO_MAINTAINER "" CACHE STRING
    "The Maintainer field of the Debian package, \"Name <address>\"; empty: DEBFULLNAME and DEBEMAIL when cpack runs")
set(CPACK_VELMARO_MAINTAINER "${VELMARO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch file renamer with a Japanese interface")
# No count of the tools: the tabs grow, and the list names the main ones.
set(CPACK_PACKAGE_DESCRIPTION
    "Velmaro renames many files of one folder at once. Pick a folder and every
file in it becomes a row of a list with its current and its new name. Tools
on tabs build the new names, among them insert, delete, swap around a
delimiter, replace, full-width/half-width and case; a search filter narrows
the list. Nothing changes on disk until you execute, no existing file is ever
replaced, and the last execution can be undone. The window is in Japanese.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian revision of this packaging of the release: 1.0.1.0-1.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window icon is an SVG image: Qt reads it through a plug-in that no
# library dependency names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, libqt6svg6")
# IPA Gothic has neither the kanji outside JIS X 0208 (such as 𠮷) nor
# Hangul, both of which names may hold; Noto Sans CJK has both, and no
# smaller Debian font package has the two together.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")

set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianFiles.cmake)
set(CPACK_VELMARO_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/data/debian)
# gzip, found for the manual page in data/CMakeLists.txt.
set(CPACK_VELMARO_GZIP ${VELMARO_GZIP})

include(CPack)
