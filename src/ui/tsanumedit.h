#pragma once

#include <QLineEdit>

namespace velmaro {

/// A small field for a whole number of at most integerLength() digits (three
/// unless set): digits only (full-width digits typed through the input method
/// count as the same digits), no sign, no leading zero, a beep for any other
/// key. An empty field shows the minimum in grey and reads as the minimum;
/// a value below the minimum cannot be typed.
class TSaNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSaNumEdit(QWidget *parent = nullptr);

    /// The most digits the field takes: 3 unless set.
    [[nodiscard]] int integerLength() const { return m_integerLength; }
    void setIntegerLength(int digits) { m_integerLength = digits; }

    /// The least value the field gives: 0 unless set. Its text is never below
    /// it, and an empty field reads as it.
    [[nodiscard]] int minimum() const { return m_minimum; }
    void setMinimum(int minimum);

    /// The field's value: its text as a number, the minimum when empty.
    [[nodiscard]] int value() const;

private:
    int m_integerLength = 3;
    int m_minimum = 0;
};

} // namespace velmaro
