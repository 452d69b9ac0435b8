#include "disk.h"

namespace velmaro {

bool IsBareName(std::string_view name) noexcept
{
    return !name.empty() && name != "." && name != ".."
        && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

} // namespace velmaro
