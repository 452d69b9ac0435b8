# Converts one help source (UTF-8) into the code page 932 file that chmcmd
# compiles: the declared charset becomes windows-31j, so that viewers decode
# the Japanese text, and @VELMARO_VERSION@ becomes the build's version.
# Run as: cmake -DSOURCE=<file> -DDEST=<file> -DICONV=<iconv> -DVERSION=<v> -P ToCp932.cmake
foreach(var SOURCE DEST ICONV VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ToCp932.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${SOURCE}" text)
string(REPLACE "charset=UTF-8" "charset=windows-31j" text "${text}")
string(REPLACE "@VELMARO_VERSION@" "${VERSION}" text "${text}")
file(WRITE "${DEST}.utf8" "${text}")

# iconv fails on a character that code page 932 lacks; the build fails with
# it rather than shipping a page with a character silently lost.
execute_process(
  COMMAND "${ICONV}" -f UTF-8 -t CP932 "${DEST}.utf8"
  OUTPUT_FILE "${DEST}.tmp"
  ERROR_VARIABLE error
  RESULT_VARIABLE result)
file(REMOVE "${DEST}.utf8")
if(NOT result EQUAL 0)
  file(REMOVE "${DEST}.tmp")
  message(FATAL_ERROR "${SOURCE}: cannot convert to code page 932: ${error}")
endif()
file(RENAME "${DEST}.tmp" "${DEST}")
