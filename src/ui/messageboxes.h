#pragma once

#include <QPointer>

#include "rename/dialogs.h"

class QWidget;

namespace velmaro {

/// Dialogs shown as modal message boxes, centred on the screen. Each box is
/// owned by the window given with setOwner, so that it stays above it.
class MessageBoxes final : public Dialogs {
public:
    /// The window the boxes belong to; without one they are top-level.
    void setOwner(QWidget *owner) { m_owner = owner; }

    bool show(MessageKind kind, const std::string &utf8Text) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace velmaro
