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

} // namespace velmaro::test
