#pragma once

#include <cstddef>
#include <string_view>

namespace velmaro {

/// The same result as AnsiPos: the 1-based byte position of the first
/// occurrence of \p sub in \p s that begins on a character boundary (never on
/// the second byte of a double-byte character), 0 when \p sub or \p s is empty
/// or there is none. Tests character boundaries only at candidates, looking
/// back over the lead-range bytes before them, so the tools that search every
/// name of a long list stay close to the cost of copying the names.
[[nodiscard]] std::size_t FindText(std::string_view sub, std::string_view s) noexcept;

} // namespace velmaro
