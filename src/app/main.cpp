#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>

#include "app/commandline.h"
#include "model/paths.h"
#include "ui/messageboxes.h"
#include "ui/tform1.h"

int main(int argc, char *argv[])
{
    // The command line is read before any Qt object exists, so that -h,
    // --help and --version work without a display, and no argument is taken
    // by Qt for one of its own options.
    const velmaro::CommandLine commandLine = velmaro::ParseCommandLine(
        std::vector<std::string>(argv + 1, argv + argc), velmaro::CurrentDirectory());
    if (commandLine.action == velmaro::CommandLine::Action::Help) {
        std::fputs(velmaro::HelpText().c_str(), stdout);
        return 0;
    }
    if (commandLine.action == velmaro::CommandLine::Action::Version) {
        std::fputs(velmaro::VersionText().c_str(), stdout);
        return 0;
    }
    // Without a display, QApplication would abort the process with a core
    // dump and a hint to reinstall; the user needs to hear that a graphical
    // session is missing, and a script an ordinary failure.
    const velmaro::DisplayEnvironment environment = velmaro::CurrentDisplayEnvironment();
    if (!velmaro::HasDisplay(environment)) {
        std::fputs(velmaro::NoDisplayText(environment).c_str(), stderr);
        return 1;
    }
    for (const std::string &warning : commandLine.warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());

    int qtArgc = 1;
    char *qtArgv[] = { argv[0], nullptr };
    QApplication app(qtArgc, qtArgv);
    // No display name: X11 would append it to every title, the boxes' too.
    QApplication::setApplicationName(QStringLiteral("Velmaro"));
    QApplication::setApplicationVersion(QStringLiteral(VELMARO_VERSION));

    velmaro::MessageBoxes dialogs;
    velmaro::TForm1 window(dialogs, commandLine.folder);
    dialogs.setOwner(&window);
    window.show();
    return QApplication::exec();
}
