#pragma once

#include <deque>
#include <functional>

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QRect>
#include <QTimer>

namespace velmaro::test {

/// Answers the real message boxes that the window opens: a timer finds the
/// active modal box, records it and presses one of its buttons, as a user
/// would. Lives for one test.
class BoxAnswerer {
public:
    /// A box as it was when it was answered.
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QWidget *parent = nullptr;
        bool active = false; ///< it was the application's active window
        bool modal = false;
        QRect geometry;
    };

    BoxAnswerer();

    /// Answers for confirmations, first one first: true presses Yes, false
    /// No. Yes once the list is empty; other boxes get their default button.
    std::deque<bool> answers;
    /// Runs for each box while it is up, before it is answered.
    std::function<void(QMessageBox &)> onBox;
    /// Every box answered so far.
    QList<Box> boxes;

private:
    void answerActiveBox();

    QTimer m_timer;
    int m_ticksInactive = 0;
};

} // namespace velmaro::test
