#pragma once

#include "dialogs.h"

class QWidget;

namespace velmaro {

/// Dialogs shown as modal message boxes, centred on the screen.
class MessageBoxes final : public Dialogs {
public:
    bool show(MessageKind kind, const std::string &utf8Text) override;
};

} // namespace velmaro
