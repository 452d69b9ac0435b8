#include "ui/messageboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace velmaro {
namespace {

// A box centred on the screen of its window rather than on the window: Qt
// centres a box with a parent on the parent when it shows it.
class CentredBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        // The box takes its final size while it is shown.
        QMessageBox::showEvent(event);
        const QWidget *owner = parentWidget();
        const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
};

} // namespace

bool MessageBoxes::show(MessageKind kind, const std::string &utf8Text)
{
    CentredBox box(m_owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setText(QString::fromStdString(utf8Text));
    switch (kind) {
    case MessageKind::Warning:
        box.setWindowTitle(QStringLiteral("警告"));
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Error:
        box.setWindowTitle(QStringLiteral("エラー"));
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Information:
        box.setWindowTitle(QStringLiteral("情報"));
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Confirmation:
        box.setWindowTitle(QStringLiteral("確認"));
        box.setIcon(QMessageBox::Question);
        break;
    case MessageKind::AppError:
        box.setWindowTitle(QStringLiteral("Velmaro"));
        box.setIcon(QMessageBox::Critical);
        break;
    }

    QPushButton *yes = nullptr;
    if (kind == MessageKind::Confirmation) {
        yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        // Esc and the close button both answer No: only an explicit Yes renames.
        box.setEscapeButton(no);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }

    box.exec();
    return yes == nullptr || box.clickedButton() == yes;
}

} // namespace velmaro
