#pragma once

#include <string>

#include <QString>

class QWidget;

namespace velmaro::test {

/// The path \p bytes as Qt names it.
[[nodiscard]] QString QtPath(const std::string &bytes);

/// Types \p text into \p widget character by character, as an input method
/// commits it: any character, not only those with a key of their own.
void TypeText(QWidget *widget, const QString &text);

/// The widget of \p window that a test gives the focus by name: the child of
/// that object name; for "MoStgEditor" the new-name editor of the grid
/// "MoStg", opened on its first row's column \p editorColumn; for "" the
/// window itself, with the focus taken from whatever held it. Null when there
/// is no such widget.
[[nodiscard]] QWidget *FocusTarget(QWidget *window, const QString &name, int editorColumn);

} // namespace velmaro::test
