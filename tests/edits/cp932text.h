#pragma once

#include <string>
#include <string_view>

#include "model/encoding.h"

// Test data written in UTF-8 and turned into code page 932 bytes.
inline std::string Cp(std::u8string_view utf8)
{
    return velmaro::Utf8ToCp932Lossy(
        std::string_view(reinterpret_cast<const char *>(utf8.data()), utf8.size()));
}
