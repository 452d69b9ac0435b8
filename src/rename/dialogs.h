#pragma once

#include <string>

namespace velmaro {

/// The kinds of message box the program shows.
enum class MessageKind {
    Warning, ///< "警告", OK: refused input
    Error, ///< "エラー", OK: a failed rename
    Information, ///< "情報", OK: completion, the about box
    Confirmation, ///< "確認", Yes and No; Yes is the default
    AppError, ///< "Velmaro", stop icon, OK: an error that ended a handler
};

/// Every question and message to the user goes through this interface: the
/// window implements it with modal message boxes, tests with a scripted fake.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    /// Shows \p utf8Text in a box of \p kind and waits for the answer. Returns
    /// true only when a confirmation is answered Yes; closing a box any other
    /// way (Esc, the close button) is No. Boxes with OK alone return true.
    virtual bool show(MessageKind kind, const std::string &utf8Text) = 0;
};

} // namespace velmaro
