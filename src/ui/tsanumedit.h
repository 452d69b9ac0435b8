#pragma once

#include <QLineEdit>

namespace velmaro {

/// A small field for a whole number of at most three digits, "0" to "999":
/// digits only (full-width digits typed through the input method count as the
/// same digits), no sign, no leading zero, a beep for any other key. An empty
/// field shows a grey "0" and reads as 0.
class TSaNumEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int IntegerLength = 3;

    explicit TSaNumEdit(QWidget *parent = nullptr);

    /// The field's value: its text as a number, 0 when empty.
    [[nodiscard]] int value() const;
};

} // namespace velmaro
