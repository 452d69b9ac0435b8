#include "disk.h"

namespace velmaro {

bool IsBareName(std::string_view name) noexcept
{
    // Two scans for single bytes (memchr) are far cheaper than find_first_of,
    // which runs once per row of an execution.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

} // namespace velmaro
