#include "support/widgettesting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace velmaro::test {

QString QtPath(const std::string &bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

void TypeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        // sendEvent delivers at once, so the text has arrived when the function returns.
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

QWidget *FocusTarget(QWidget *window, const QString &name, int editorColumn)
{
    if (name == QStringLiteral("MoStgEditor")) {
        auto *grid = window->findChild<QAbstractItemView *>(QStringLiteral("MoStg"));
        if (!grid)
            return nullptr;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, editorColumn));
        grid->edit(grid->currentIndex());
        // edit() creates the editor under the viewport, so the lookup has to follow it.
        return grid->viewport()->findChild<QLineEdit *>(name);
    }
    if (name.isEmpty()) {
        // Without a focus widget, the window itself is where a key goes.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        return window;
    }
    return window->findChild<QWidget *>(name);
}

} // namespace velmaro::test
