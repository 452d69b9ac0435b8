#include "namerules.h"

#include "cp932.h"

namespace velmaro {

bool IsValidNameText(std::string_view text) noexcept
{
    for (char forbidden : ForbiddenNameChars) {
        if (AnsiPos(std::string_view(&forbidden, 1), text) != 0)
            return false;
    }
    return true;
}

} // namespace velmaro
