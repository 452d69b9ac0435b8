#include "support/yesdialogs.h"

namespace velmaro {

bool YesDialogs::show(MessageKind kind, const std::string &)
{
    errors += kind == MessageKind::Error ? 1 : 0;
    return true;
}

} // namespace velmaro
