# Writes the second GUID of the compiled help file's header as the format has
# it. chmcmd writes the first GUID, {7C01FD10-7BAA-11D0-9E0C-00A0C922E6EC},
# twice; the second is {7C01FD11-7BAA-11D0-9E0C-00A0C922E6EC}, which differs
# from the first in its first byte alone, at offset 0x28. The help window's
# reader checks both and refuses a file without them.
# Run as: cmake -DCHM=<file> -DDD=<dd> -P MendChmHeader.cmake
foreach(var CHM DD)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MendChmHeader.cmake: ${var} is not set")
  endif()
endforeach()

set(first "10fd017caa7bd0119e0c00a0c922e6ec")
set(second "11fd017caa7bd0119e0c00a0c922e6ec")
function(read_guids)
  file(READ "${CHM}" header LIMIT 56 HEX)
  string(SUBSTRING "${header}" 0 8 signature)
  string(SUBSTRING "${header}" 48 32 guid1)
  string(SUBSTRING "${header}" 80 32 guid2)
  if(NOT signature STREQUAL "49545346" OR NOT guid1 STREQUAL first)
    message(FATAL_ERROR "${CHM}: not the header of a compiled help file")
  endif()
  set(guid2 ${guid2} PARENT_SCOPE)
endfunction()

read_guids()
if(guid2 STREQUAL second)
  return()
endif()
if(NOT guid2 STREQUAL first)
  message(FATAL_ERROR "${CHM}: an unknown second GUID ${guid2}")
endif()
string(ASCII 17 byte)
file(WRITE "${CHM}.guid" "${byte}")
execute_process(
  COMMAND "${DD}" "if=${CHM}.guid" "of=${CHM}" bs=1 seek=40 count=1 conv=notrunc status=none
  RESULT_VARIABLE result)
file(REMOVE "${CHM}.guid")
read_guids()
if(NOT result EQUAL 0 OR NOT guid2 STREQUAL second)
  message(FATAL_ERROR "${CHM}: cannot mend the header")
endif()
