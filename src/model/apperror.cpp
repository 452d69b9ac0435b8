#include "model/apperror.h"

namespace velmaro {

std::string AppErrorText(std::string_view utf8Text)
{
    std::string text(utf8Text);
    // Any byte of a multi-byte UTF-8 character is above 0x7F, so the last
    // byte decides for the last character as a whole.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text.push_back('.');
    return text;
}

} // namespace velmaro
