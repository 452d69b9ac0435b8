# Run by cpack in its staging folder before the package is made
# (CPACK_PRE_BUILD_SCRIPTS): what a Debian package carries that an
# installation by `cmake --install` does not, the Debian changelog (signed by
# the package's maintainer) and lintian's overrides.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")

set(DEBIAN_VERSION "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(MAINTAINER "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
configure_file("${CPACK_VELMARO_DEBIAN_DIR}/changelog.in" "${doc}/changelog.Debian" @ONLY)
# Compressed as Debian wants it, without a time stamp so that builds stay
# reproducible.
execute_process(
  COMMAND "${CPACK_VELMARO_GZIP}" -9 -n -f "${doc}/changelog.Debian"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed on ${doc}/changelog.Debian")
endif()

file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
file(COPY_FILE "${CPACK_VELMARO_DEBIAN_DIR}/lintian-overrides"
  "${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}")
