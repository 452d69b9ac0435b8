#include <cstdio>

#include <QApplication>
#include <QStringList>

#include "messageboxes.h"
#include "tform1.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // No display name: X11 would append it to every title, the boxes' too.
    QApplication::setApplicationName(QStringLiteral("Velmaro"));
    QApplication::setApplicationVersion(QStringLiteral(VELMARO_VERSION));

    // One optional folder to open, as a file manager's "Open with" passes it.
    const QStringList args = QApplication::arguments().mid(1);
    QString folder;
    for (const QString &arg : args) {
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            std::puts("Usage: velmaro [FOLDER]\n"
                      "Renames the files of a folder in one go. FOLDER is selected at start.");
            return 0;
        }
        if (arg == QStringLiteral("--version")) {
            std::puts("Velmaro " VELMARO_VERSION);
            return 0;
        }
        if (folder.isEmpty())
            folder = arg;
    }

    velmaro::MessageBoxes dialogs;
    velmaro::TForm1 window(dialogs, folder);
    dialogs.setOwner(&window);
    window.show();
    return QApplication::exec();
}
