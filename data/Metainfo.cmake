# Writes the AppStream metadata: SOURCE with the project's web addresses in
# place of its marker comment, to OUTPUT. Each of HOMEPAGE, BUGTRACKER and
# SCREENSHOT (the web address of docs/screenshot.png) that is empty is left
# out: AppStream takes only web addresses, and none is made up.
#   cmake -DSOURCE=... -DOUTPUT=... [-DHOMEPAGE=...] [-DBUGTRACKER=...]
#         [-DSCREENSHOT=...] -P Metainfo.cmake
set(marker "  <!-- web addresses: the build fills them in from VELMARO_*_URL (data/CMakeLists.txt) -->\n")
file(READ "${SOURCE}" text)
string(FIND "${text}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE} has lost its marker for the web addresses")
endif()

foreach(address IN ITEMS HOMEPAGE BUGTRACKER SCREENSHOT)
  if(NOT "${${address}}" STREQUAL "" AND NOT "${${address}}" MATCHES "^https?://[^<>&\" ]+$")
    message(FATAL_ERROR "${address} is no web address: ${${address}}")
  endif()
endforeach()

set(filled "")
if(NOT "${HOMEPAGE}" STREQUAL "")
  string(APPEND filled "  <url type=\"homepage\">${HOMEPAGE}</url>\n")
endif()
if(NOT "${BUGTRACKER}" STREQUAL "")
  string(APPEND filled "  <url type=\"bugtracker\">${BUGTRACKER}</url>\n")
endif()
if(NOT "${SCREENSHOT}" STREQUAL "")
  string(APPEND filled
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The rename list of a folder of photos</caption>\n"
    "      <caption xml:lang=\"ja\">写真のフォルダの名前の一覧</caption>\n"
    "      <image>${SCREENSHOT}</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
string(REPLACE "${marker}" "${filled}" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
