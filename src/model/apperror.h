#pragma once

#include <string>
#include <string_view>

namespace velmaro {

/// The text of the application's error box for an error \p utf8Text that
/// ended a handler: a "." is appended when the last character sorts after
/// "." (every Japanese text; not one that ends with ")").
[[nodiscard]] std::string AppErrorText(std::string_view utf8Text);

} // namespace velmaro
