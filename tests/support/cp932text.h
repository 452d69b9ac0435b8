#pragma once

#include <string>
#include <string_view>

#include "model/encoding.h"

// Test data written in UTF-8 (a u8"..." literal, or a UTF-8 std::string) and
// turned into the code page 932 bytes the list holds, as typed text is: a
// character code page 932 lacks takes a code of the user-defined area.
inline std::string Cp(std::u8string_view utf8)
{
    return velmaro::Utf8ToCp932Lossy(utf8);
}

inline std::string Cp(std::string_view utf8)
{
    return velmaro::Utf8ToCp932Lossy(utf8);
}
