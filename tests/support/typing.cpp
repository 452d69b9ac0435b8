/*
 * Sends a widget one key press and one release per UTF-16 unit, with key code 0, so the event's
 * text alone carries the character.
 */
#include "typing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace velmaro::test {

void TypeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace velmaro::test
