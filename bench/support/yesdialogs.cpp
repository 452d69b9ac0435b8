#include "support/yesdialogs.h"

namespace velmaro {

bool YesDialogs::show(MessageKind, const std::string &)
{
    return true;
}

} // namespace velmaro
