#include "ui/tsanumedit.h"

#include <algorithm>

#include <QApplication>
#include <QValidator>

namespace velmaro {
namespace {

class DigitsValidator final : public QValidator {
public:
    explicit DigitsValidator(TSaNumEdit *field)
        : QValidator(field)
        , m_field(field)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        QString digits;
        digits.reserve(input.size());
        for (QChar c : std::as_const(input)) {
            if (c >= QChar(0xFF10) && c <= QChar(0xFF19))
                c = QChar(u'0' + (c.unicode() - 0xFF10));
            if (c < u'0' || c > u'9') {
                QApplication::beep();
                return Invalid;
            }
            digits.append(c);
        }
        // "0" then "7" reads 7: a leading zero gives way to the next digit.
        qsizetype zeros = 0;
        while (zeros + 1 < digits.size() && digits.at(zeros) == u'0')
            ++zeros;
        digits.remove(0, zeros);
        // Empty is always allowed: it reads as the minimum.
        if (digits.size() > m_field->integerLength()
            || (!digits.isEmpty() && digits.toInt() < m_field->minimum())) {
            QApplication::beep();
            return Invalid;
        }
        pos = std::clamp(pos - static_cast<int>(std::min<qsizetype>(zeros, pos)), 0,
            static_cast<int>(digits.size()));
        input = digits;
        return Acceptable;
    }

private:
    TSaNumEdit *m_field;
};

} // namespace

TSaNumEdit::TSaNumEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setPlaceholderText(QStringLiteral("0"));
    setValidator(new DigitsValidator(this));
}

void TSaNumEdit::setMinimum(int minimum)
{
    m_minimum = minimum;
    setPlaceholderText(QString::number(minimum));
}

int TSaNumEdit::value() const
{
    bool ok = false;
    const int number = text().toInt(&ok);
    return ok ? std::max(number, m_minimum) : m_minimum;
}

} // namespace velmaro
