#pragma once

#include <string>

#include "rename/dialogs.h"

namespace velmaro {

/// The boxes of a benchmark: none is shown, and every confirmation is
/// answered Yes, so that a run goes through as if the user agreed each time.
class YesDialogs final : public Dialogs {
public:
    bool show(MessageKind kind, const std::string &utf8Text) override;
};

} // namespace velmaro
