#pragma once

#include <functional>
#include <string>

#include "rename/dialogs.h"

namespace velmaro {

/// The boxes of a benchmark: none is shown, and every confirmation is
/// answered Yes, so that a run goes through as if the user agreed each time.
/// The error boxes are counted: a benchmark can tell that rows failed.
class YesDialogs final : public Dialogs {
public:
    bool show(MessageKind kind, const std::string &utf8Text) override;
    int errors = 0; ///< the error boxes asked for
    /// Called with each box as it is shown, when set.
    std::function<void(MessageKind kind, const std::string &utf8Text)> onShow;
};

} // namespace velmaro
