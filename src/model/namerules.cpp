#include "model/namerules.h"

#include <array>

#include "model/cp932.h"

namespace velmaro {

bool IsValidNameText(std::string_view text) noexcept
{
    // One pass over the characters rather than one search per forbidden
    // character: the same verdict, as each search only ever matches a byte
    // that begins a character. The checks run it on every row of the list.
    static constexpr std::array<bool, 256> forbidden = [] {
        std::array<bool, 256> table {};
        for (char c : ForbiddenNameChars)
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
        if (forbidden[static_cast<unsigned char>(text[i])])
            return false;
    }
    return true;
}

} // namespace velmaro
