#include "support/boxanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

namespace velmaro::test {
namespace {

// A box that never becomes active is answered all the same after this many
// ticks, and recorded as inactive.
constexpr int MaxTicksInactive = 50;

QAbstractButton *buttonOfRole(const QMessageBox &box, QMessageBox::ButtonRole role)
{
    for (QAbstractButton *button : box.buttons()) {
        if (box.buttonRole(button) == role)
            return button;
    }
    return nullptr;
}

} // namespace

BoxAnswerer::BoxAnswerer()
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { answerActiveBox(); });
    m_timer.start();
}

void BoxAnswerer::answerActiveBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    if (QApplication::activeWindow() != box && ++m_ticksInactive < MaxTicksInactive)
        return;
    m_ticksInactive = 0;
    boxes.append({ box->windowTitle(), box->text(), box->icon(), box->parentWidget(),
        QApplication::activeWindow() == box, box->isModal(), box->frameGeometry() });
    if (onBox)
        onBox(*box);

    QAbstractButton *button = box->defaultButton();
    if (QAbstractButton *yes = buttonOfRole(*box, QMessageBox::YesRole)) {
        const bool answer = answers.empty() || answers.front();
        if (!answers.empty())
            answers.pop_front();
        button = answer ? yes : buttonOfRole(*box, QMessageBox::NoRole);
    }
    if (!button && !box->buttons().isEmpty())
        button = box->buttons().first();
    if (button)
        button->click();
}

} // namespace velmaro::test
