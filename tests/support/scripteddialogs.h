#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "rename/dialogs.h"

namespace velmaro::test {

/// One message box as the user would have seen it.
struct ShownBox {
    MessageKind kind;
    std::string text; ///< UTF-8
    bool operator==(const ShownBox &) const = default;
};

void PrintTo(const ShownBox &box, std::ostream *os);

/// Dialogs that records every box and answers each confirmation with
/// `answer`. `onShow` runs while a box is up, as the user's world goes on
/// behind a modal box (a folder removed while "実行しますか？" waits).
class ScriptedDialogs final : public Dialogs {
public:
    bool show(MessageKind kind, const std::string &utf8Text) override;

    std::vector<ShownBox> shown;
    bool answer = true;
    std::function<void(const ShownBox &)> onShow;
};

} // namespace velmaro::test
