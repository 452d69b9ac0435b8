#include "support/yesdialogs.h"

namespace velmaro {

bool YesDialogs::show(MessageKind kind, const std::string &utf8Text)
{
    if (onShow)
        onShow(kind, utf8Text);
    errors += kind == MessageKind::Error ? 1 : 0;
    return true;
}

} // namespace velmaro
