// The program's command line: what it asks for, read from the bytes of argv;
// -h, --help and --version run as a process without any display, and a start
// without one says so and fails instead of aborting.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "app/commandline.h"

using namespace velmaro;

// Lets the enum be a test data column, which is stored as a QVariant. The macro has to stand
// outside any namespace, hence the full name.
Q_DECLARE_METATYPE(velmaro::CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void parse_data();
    void parse();
    void optionsRunWithoutADisplay_data();
    void optionsRunWithoutADisplay();
    void hasDisplay_data();
    void hasDisplay();
    void startWithoutADisplay_data();
    void startWithoutADisplay();

private:
    QTemporaryDir m_dir;
    std::string m_root; // the temporary folder, as bytes
};

void TestCommandLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = QFile::encodeName(m_dir.path()).toStdString();
    for (const char *folder : { "/-h", "/sub", "/--foo", "/--help", "/\x95\x5c\x8e\xa6" })
        QCOMPARE(mkdir((m_root + folder).c_str(), 0755), 0);
    const int fd = open((m_root + "/file.txt").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    close(fd);
}

void TestCommandLine::cleanupTestCase()
{
    // QTemporaryDir removes what it can name as text; the Shift-JIS folder's
    // name is no UTF-8, so it goes first, by its bytes.
    QCOMPARE(rmdir((m_root + "/\x95\x5c\x8e\xa6").c_str()), 0);
    QVERIFY(m_dir.remove());
}

void TestCommandLine::parse_data()
{
    using Action = CommandLine::Action;
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QByteArray>("folder"); // under the temporary folder; "-" for none
    QTest::addColumn<QByteArray>("warning"); // a part of the only warning; empty for none

    QTest::newRow("nothing: home folder")
        << QByteArrayList {} << Action::Run << QByteArray("-") << QByteArray();
    QTest::newRow("--help") << QByteArrayList { "--help" } << Action::Help << QByteArray("-")
                            << QByteArray();
    QTest::newRow("--version") << QByteArrayList { "--version" } << Action::Version
                               << QByteArray("-") << QByteArray();
    QTest::newRow("-h") << QByteArrayList { "-h" } << Action::Help << QByteArray("-")
                        << QByteArray();
    QTest::newRow("--help after a folder")
        << QByteArrayList { "sub", "--help" } << Action::Help << QByteArray("-") << QByteArray();
    QTest::newRow("-h after a folder")
        << QByteArrayList { "sub", "-h" } << Action::Help << QByteArray("-") << QByteArray();
    QTest::newRow("-h before --") << QByteArrayList { "-h", "--", "sub" } << Action::Help
                                  << QByteArray("-") << QByteArray();
    QTest::newRow("the first option wins") << QByteArrayList { "--version", "-h" }
                                           << Action::Version << QByteArray("-") << QByteArray();
    QTest::newRow("./-h is the folder called -h")
        << QByteArrayList { "./-h" } << Action::Run << QByteArray("/-h") << QByteArray();
    QTest::newRow("-h after -- is a folder's name")
        << QByteArrayList { "--", "-h" } << Action::Run << QByteArray("/-h") << QByteArray();
    QTest::newRow("--help after -- is a folder's name")
        << QByteArrayList { "--", "--help" } << Action::Run << QByteArray("/--help")
        << QByteArray();
    QTest::newRow("--version after -- is no option")
        << QByteArrayList { "--", "--version" } << Action::Run << QByteArray("-")
        << QByteArray("--version: no such folder");
    QTest::newRow("a second -- is a name") << QByteArrayList { "--", "--" } << Action::Run
                                           << QByteArray("-") << QByteArray("--: no such folder");
    QTest::newRow("an option after -- and a folder is an extra argument")
        << QByteArrayList { "--", "sub", "--help" } << Action::Run << QByteArray("/sub")
        << QByteArray("extra argument '--help'");
    QTest::newRow("an unknown option is a folder's name")
        << QByteArrayList { "--foo" } << Action::Run << QByteArray("/--foo") << QByteArray();
    QTest::newRow("relative folder made absolute")
        << QByteArrayList { "sub" } << Action::Run << QByteArray("/sub") << QByteArray();
    QTest::newRow("dots and slashes taken out")
        << QByteArrayList { "./sub/../sub//." } << Action::Run << QByteArray("/sub")
        << QByteArray();
    QTest::newRow("Shift-JIS bytes kept") << QByteArrayList { "\x95\x5c\x8e\xa6" } << Action::Run
                                          << QByteArray("/\x95\x5c\x8e\xa6") << QByteArray();
    QTest::newRow("missing folder: home and a warning")
        << QByteArrayList { "nowhere" } << Action::Run << QByteArray("-")
        << QByteArray("nowhere: no such folder");
    QTest::newRow("missing -v is no option") << QByteArrayList { "-v" } << Action::Run
                                             << QByteArray("-") << QByteArray("-v: no such folder");
    QTest::newRow("a file is no folder") << QByteArrayList { "file.txt" } << Action::Run
                                         << QByteArray("-") << QByteArray("file.txt: not a folder");
    QTest::newRow("below a file") << QByteArrayList { "file.txt/x" } << Action::Run
                                  << QByteArray("-") << QByteArray("file.txt/x: Not a directory");
    QTest::newRow("empty argument")
        << QByteArrayList { "" } << Action::Run << QByteArray("-") << QByteArray("empty");
    QTest::newRow("a second folder ignored")
        << QByteArrayList { "sub", "--foo" } << Action::Run << QByteArray("/sub")
        << QByteArray("extra argument '--foo'");
}

void TestCommandLine::parse()
{
    QFETCH(QByteArrayList, args);
    QFETCH(CommandLine::Action, action);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, warning);
    std::vector<std::string> argv;
    for (const QByteArray &arg : args)
        argv.push_back(arg.toStdString());

    const CommandLine parsed = ParseCommandLine(argv, m_root);
    QCOMPARE(parsed.action, action);
    QCOMPARE(QByteArray::fromStdString(parsed.folder),
        folder == "-" ? QByteArray() : QByteArray::fromStdString(m_root) + folder);
    if (warning.isEmpty()) {
        QVERIFY(parsed.warnings.empty());
    } else {
        QCOMPARE(parsed.warnings.size(), std::size_t(1));
        QVERIFY2(QByteArray::fromStdString(parsed.warnings.front()).contains(warning),
            parsed.warnings.front().c_str());
    }
}

void TestCommandLine::optionsRunWithoutADisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("-h") << "-h" << QByteArray::fromStdString(HelpText());
    QTest::newRow("--help") << "--help" << QByteArray::fromStdString(HelpText());
    QTest::newRow("--version") << "--version" << QByteArray::fromStdString(VersionText());
}

void TestCommandLine::optionsRunWithoutADisplay()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, expected);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMARO_PROGRAM), { option });
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), expected);
}

void TestCommandLine::hasDisplay_data()
{
    QTest::addColumn<QByteArray>("qpaPlatform");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<bool>("has");
    QTest::addColumn<QByteArray>("reason"); // in both languages' lines when there is none

    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << false
                                 << QByteArray("DISPLAY も WAYLAND_DISPLAY も設定されていません|"
                                               "neither DISPLAY nor WAYLAND_DISPLAY is set");
    QTest::newRow("X11") << QByteArray() << QByteArray(":0") << QByteArray() << true
                         << QByteArray();
    QTest::newRow("Wayland") << QByteArray() << QByteArray() << QByteArray("wayland-0") << true
                             << QByteArray();
    QTest::newRow("offscreen needs no display")
        << QByteArray("offscreen") << QByteArray() << QByteArray() << true << QByteArray();
    QTest::newRow("minimal needs no display")
        << QByteArray("minimal") << QByteArray() << QByteArray() << true << QByteArray();
    QTest::newRow("a platform's options") << QByteArray("offscreen:fontengine=freetype")
                                          << QByteArray() << QByteArray() << true << QByteArray();
    QTest::newRow("xcb asked for, only Wayland there")
        << QByteArray("xcb") << QByteArray() << QByteArray("wayland-0") << false
        << QByteArray("QT_QPA_PLATFORM=xcb、DISPLAY が設定されていません|"
                      "QT_QPA_PLATFORM=xcb; DISPLAY is not set");
    QTest::newRow("wayland asked for, only X11 there")
        << QByteArray("wayland") << QByteArray(":0") << QByteArray() << false
        << QByteArray("WAYLAND_DISPLAY が設定されていません|WAYLAND_DISPLAY is not set");
    QTest::newRow("wayland-egl with Wayland") << QByteArray("wayland-egl") << QByteArray()
                                              << QByteArray("wayland-0") << true << QByteArray();
    QTest::newRow("a list falls back to X11")
        << QByteArray("wayland;xcb") << QByteArray(":0") << QByteArray() << true << QByteArray();
    QTest::newRow("a list falls back to offscreen")
        << QByteArray("xcb;offscreen") << QByteArray() << QByteArray() << true << QByteArray();
    QTest::newRow("a list with neither display")
        << QByteArray("wayland;xcb") << QByteArray() << QByteArray() << false
        << QByteArray("WAYLAND_DISPLAY も DISPLAY も設定されていません|"
                      "neither WAYLAND_DISPLAY nor DISPLAY is set");
    QTest::newRow("only empty entries")
        << QByteArray(";") << QByteArray(":0") << QByteArray("wayland-0") << false
        << QByteArray("プラットフォーム|no platform");
}

void TestCommandLine::hasDisplay()
{
    QFETCH(QByteArray, qpaPlatform);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(bool, has);
    QFETCH(QByteArray, reason);
    const DisplayEnvironment env { qpaPlatform.toStdString(), display.toStdString(),
        waylandDisplay.toStdString() };

    QCOMPARE(HasDisplay(env), has);
    if (has)
        return;
    const QByteArray text = QByteArray::fromStdString(NoDisplayText(env));
    const QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.size(), 3); // Japanese, English, and the end of the last line
    QVERIFY2(lines[0].contains("グラフィカルセッション"), lines[0].constData());
    QVERIFY2(lines[1].contains("graphical session"), lines[1].constData());
    const QList<QByteArray> parts = reason.split('|');
    QVERIFY2(lines[0].contains(parts[0]), lines[0].constData());
    QVERIFY2(lines[1].contains(parts[1]), lines[1].constData());
}

void TestCommandLine::startWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("qpaPlatform"); // empty: unset
    QTest::addColumn<QString>("waylandDisplay"); // empty: unset

    QTest::newRow("no folder") << QStringList {} << QString() << QString();
    QTest::newRow("a folder") << QStringList { m_dir.path() + "/sub" } << QString() << QString();
    // The folder's warning would promise a start in the home folder.
    QTest::newRow("a missing folder: no warning about it")
        << QStringList { m_dir.path() + "/nowhere" } << QString() << QString();
    QTest::newRow("the folder called -h")
        << QStringList { "--", m_dir.path() + "/-h" } << QString() << QString();
    QTest::newRow("xcb asked for under Wayland")
        << QStringList {} << QStringLiteral("xcb") << QStringLiteral("wayland-velmaro-none");
}

void TestCommandLine::startWithoutADisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, qpaPlatform);
    QFETCH(QString, waylandDisplay);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));
    if (!qpaPlatform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), qpaPlatform);
    if (!waylandDisplay.isEmpty())
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMARO_PROGRAM), args);
    QVERIFY(process.waitForFinished(30000));

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
        QString::fromStdString(NoDisplayText(
            { qpaPlatform.toStdString(), std::string(), waylandDisplay.toStdString() })));
}

// Creates a QCoreApplication only, so the test itself runs without a display as well.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
