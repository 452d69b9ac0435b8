# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE): the
# Maintainer field, from VELMARO_MAINTAINER or else from DEBFULLNAME and
# DEBEMAIL of whoever runs cpack (DEBEMAIL may also be "Name <address>", as
# dch(1) takes it).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(maintainer "${CPACK_VELMARO_MAINTAINER}")
if(maintainer STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if("$ENV{DEBEMAIL}" MATCHES "<")
    set(maintainer "$ENV{DEBEMAIL}")
  else()
    set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  endif()
endif()
string(STRIP "${maintainer}" maintainer)
if(NOT maintainer MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+>$")
  if(maintainer STREQUAL "")
    set(maintainer "none")
  else()
    set(maintainer "\"${maintainer}\"")
  endif()
  message(FATAL_ERROR
    "The Debian package needs a maintainer, \"Name <address>\", and has "
    "${maintainer}. Configure with "
    "-DVELMARO_MAINTAINER=\"Your Name <you@your.domain>\", or run cpack with "
    "DEBFULLNAME and DEBEMAIL set.")
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer}")
set(CPACK_PACKAGE_CONTACT "${maintainer}")
